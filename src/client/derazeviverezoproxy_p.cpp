#include "client/derazeviverezoproxy_p.h"

#include "client/ipcmethodnames.h"

DErazeviVerezoProxyPrivate::DErazeviVerezoProxyPrivate()
    : m_channel(&DErazeviVerezoModule::createSessionChannel)
{
}

ICopilotSessionChannel* DErazeviVerezoProxyPrivate::channel()
{
    return m_channel.get();
}

QString DErazeviVerezoProxyPrivate::asyncCall(const QString& member, const QGenericArgument& argument,
                                              QObject* receiver, const QString& slot)
{
    return m_channel.asyncCall("DErazeviVerezoProxyPrivate::asyncCall", member, argument, receiver, slot);
}

QString DErazeviVerezoProxyPrivate::sendRecord(const QString& method, const QVariantMap& params, QObject* receiver,
                                               const QString& slot)
{
    const mirelo::VIraduzuIpcArg arg{method, params};
    return asyncCall(ipcmethod::kCopilotIpcCall, QGenericArgument(ipcmethod::kIpcArgTypeName, &arg), receiver, slot);
}

QString DErazeviVerezoProxyPrivate::getChatSessionId()
{
    ICopilotSessionChannel* session = channel();
    ICopilotChatSession* chat = session ? session->chatSession() : nullptr;
    if (!chat) {
        logNoCopilotChannel(QStringLiteral("DErazeviVerezoProxyPrivate::getChatSessionId"));
        return QString();
    }
    return chat->getChatSessionId();
}
