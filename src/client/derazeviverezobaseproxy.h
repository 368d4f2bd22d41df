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
    // The IPC method with its record: "data" and "ext" JSON objects, "source" text.
    QString send(const QString& method, const QJsonObject& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonObject& ext);

private:
    std::unique_ptr<DErazeviVerezoProxyPrivate> d;
    QString m_name;
};
