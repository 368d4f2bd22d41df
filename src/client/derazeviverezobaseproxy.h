#pragma once

#include <QJsonObject>
#include <QObject>
#include <memory>

#include "ipcmethodnames.h"

class DErazeviVerezoProxyPrivate;

// Session-channel proxy carrying a name (kept, not used by any operation).
class DErazeviVerezoBaseProxy : public QObject
{
public:
    DErazeviVerezoBaseProxy(QObject* parent, const QString& name);
    ~DErazeviVerezoBaseProxy() override;

    QString copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver, const QString& slot);
    QString getChatSessionId();

protected:
    // The IPC method with its record's params {data, source, ext}.
    QString sendParams(const QString& method, const QVariantMap& params, QObject* receiver, const QString& slot);

private:
    std::unique_ptr<DErazeviVerezoProxyPrivate> d;
    QString m_name;
};
