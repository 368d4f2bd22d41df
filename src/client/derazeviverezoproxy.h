#pragma once

#include <QJsonValue>
#include <QObject>
#include <memory>

#include "ipcmethodnames.h"

class DErazeviVerezoProxyPrivate;

// Requests of CopilotIpcClient: "data" text, "source" text, "ext" a JSON value.
class DErazeviVerezoProxy : public QObject
{
public:
    explicit DErazeviVerezoProxy(QObject* parent = nullptr);
    ~DErazeviVerezoProxy() override;

#define TESSIVANE_OPERATION(op) TESSIVANE_PROXY_OPERATION("CopilotIpcClient", op, const QString&, const QJsonValue&)
    TESSIVANE_OPERATION(chatMsgComment)
    TESSIVANE_OPERATION(commitTask)
    TESSIVANE_OPERATION(getChatSession)
    TESSIVANE_OPERATION(getGuessTplList)
    TESSIVANE_OPERATION(getGuideContent)
    TESSIVANE_OPERATION(getPromptTplList)
    TESSIVANE_OPERATION(sendCompletionMsg)
#undef TESSIVANE_OPERATION
    // The caller's record (generic argument "const mirelo::VIraduzuIpcArg&") as it is.
    QString copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver, const QString& slot);
    // The IPC method with its record {data, source, ext}: what every named operation sends.
    QString send(const QString& method, const QString& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonValue& ext);
    // The same with the record's params as they are.
    QString sendParams(const QString& method, const QVariantMap& params, QObject* receiver, const QString& slot);

private:
    // Sole owner: its destruction gives the channel back to the library.
    std::unique_ptr<DErazeviVerezoProxyPrivate> d;
};
