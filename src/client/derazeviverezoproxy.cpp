#include "client/derazeviverezoproxy.h"

#include "client/ipcmethodnames.h"

namespace {

QString sendRecord(DErazeviVerezoProxyPrivate* d, const QString& method, const QVariantMap& params,
                   QObject* receiver, const QString& slot)
{
    const mirelo::VIraduzuIpcArg arg{method, params};
    return d->asyncCall(ipcmethod::kCopilotIpcCall, QGenericArgument(ipcmethod::kIpcArgTypeName, &arg), receiver,
                        slot);
}

} // namespace

// --- DErazeviVerezoProxyPrivate ---------------------------------------------------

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
    ICopilotSessionChannel* session = channel();
    if (!session) {
        logNoCopilotChannel(QStringLiteral("DErazeviVerezoProxyPrivate::asyncCall"));
        return QString();
    }
    return session->asyncCall(member, argument, receiver, slot);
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

// --- DErazeviVerezoProxy ------------------------------------------------------------

DErazeviVerezoProxy::DErazeviVerezoProxy(QObject* parent)
    : QObject(parent), d(std::make_unique<DErazeviVerezoProxyPrivate>())
{
}

DErazeviVerezoProxy::~DErazeviVerezoProxy() = default;

QString DErazeviVerezoProxy::send(const QString& method, const QString& data, QObject* receiver, const QString& slot,
                                  const QString& source, const QJsonValue& ext)
{
    QVariantMap params;
    params.insert(QStringLiteral("data"), data);
    params.insert(QStringLiteral("source"), source);
    params.insert(QStringLiteral("ext"), QVariant(ext));
    return sendRecord(d.get(), method, params, receiver, slot);
}

#define TESSIVANE_PROXY_SEND(op, name)                                                                           \
    QString DErazeviVerezoProxy::op(const QString& data, QObject* receiver, const QString& slot,                 \
                                    const QString& source, const QJsonValue& ext)                                \
    {                                                                                                            \
        return send(name, data, receiver, slot, source, ext);                                                    \
    }
TESSIVANE_PROXY_SEND(chatMsgComment, ipcmethod::kChatMsgComment)
TESSIVANE_PROXY_SEND(commitTask, ipcmethod::kCommitTask)
TESSIVANE_PROXY_SEND(getChatSession, ipcmethod::kGetChatSession)
TESSIVANE_PROXY_SEND(getGuessTplList, ipcmethod::kGetGuessTplList)
TESSIVANE_PROXY_SEND(getGuideContent, ipcmethod::kGetGuideContent)
TESSIVANE_PROXY_SEND(getPromptTplList, ipcmethod::kGetPromptTplList)
TESSIVANE_PROXY_SEND(sendCompletionMsg, ipcmethod::kSendCompletionMsg)
#undef TESSIVANE_PROXY_SEND

QString DErazeviVerezoProxy::copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver,
                                                 const QString& slot)
{
    return d->asyncCall(ipcmethod::kCopilotIpcCall, argument, receiver, slot);
}

// --- DErazeviVerezoBaseProxy --------------------------------------------------------

DErazeviVerezoBaseProxy::DErazeviVerezoBaseProxy(QObject* parent, const QString& name)
    : QObject(parent), d(std::make_unique<DErazeviVerezoProxyPrivate>()), m_name(name)
{
}

DErazeviVerezoBaseProxy::~DErazeviVerezoBaseProxy() = default;

QString DErazeviVerezoBaseProxy::copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver,
                                                     const QString& slot)
{
    if (!d)
        return QString();
    return d->asyncCall(ipcmethod::kCopilotIpcCall, argument, receiver, slot);
}

QString DErazeviVerezoBaseProxy::getChatSessionId()
{
    if (!d)
        return QString();
    return d->getChatSessionId();
}

QString DErazeviVerezoBaseProxy::send(const QString& method, const QJsonObject& data, QObject* receiver,
                                      const QString& slot, const QString& source, const QJsonObject& ext)
{
    if (!d)
        return QString();
    QVariantMap params;
    params.insert(QStringLiteral("data"), QVariant(data));
    params.insert(QStringLiteral("source"), source);
    params.insert(QStringLiteral("ext"), QVariant(ext));
    return sendRecord(d.get(), method, params, receiver, slot);
}

// --- DErazeviVerezoSessionProxy -----------------------------------------------------

DErazeviVerezoSessionProxy::DErazeviVerezoSessionProxy(QObject* parent, const QString& name)
    : DErazeviVerezoBaseProxy(parent, name)
{
}

DErazeviVerezoSessionProxy::~DErazeviVerezoSessionProxy()
{
    // An open session is closed by its proxy; nobody waits for that answer.
    if (!m_closed) {
        m_closed = true;
        send(ipcmethod::kCloseSession, QJsonObject(), nullptr, QString(), QString(), QJsonObject());
    }
}

QString DErazeviVerezoSessionProxy::closeSession(const QJsonObject& data, QObject* receiver, const QString& slot,
                                                 const QString& source, const QJsonObject& ext)
{
    m_closed = true;
    return send(ipcmethod::kCloseSession, data, receiver, slot, source, ext);
}

QString DErazeviVerezoSessionProxy::getChatSession(const QJsonObject& data, QObject* receiver, const QString& slot,
                                                   const QString& source, const QJsonObject& ext)
{
    const QString taskId = send(ipcmethod::kGetChatSession, data, receiver, slot, source, ext);
    // A request that did not go out opened nothing there would be to close.
    if (!taskId.isEmpty())
        m_closed = false;
    return taskId;
}

#define TESSIVANE_SESSION_SEND(op, name)                                                                         \
    QString DErazeviVerezoSessionProxy::op(const QJsonObject& data, QObject* receiver, const QString& slot,      \
                                           const QString& source, const QJsonObject& ext)                        \
    {                                                                                                            \
        return send(name, data, receiver, slot, source, ext);                                                    \
    }
TESSIVANE_SESSION_SEND(chatVyCreateMsg, ipcmethod::kChatVyCreateMsg)
TESSIVANE_SESSION_SEND(chatVyInsightMsg, ipcmethod::kChatVyInsightMsg)
TESSIVANE_SESSION_SEND(chatFileChatArticleMsg, ipcmethod::kChatFileChatArticleMsg)
TESSIVANE_SESSION_SEND(chatFileChatDocMsg, ipcmethod::kChatFileChatDocMsg)
TESSIVANE_SESSION_SEND(chatFileChatImageMsg, ipcmethod::kChatFileChatImageMsg)
TESSIVANE_SESSION_SEND(chatFileChatPdfMsg, ipcmethod::kChatFileChatPdfMsg)
TESSIVANE_SESSION_SEND(chatFileCreateMsg, ipcmethod::kChatFileCreateMsg)
TESSIVANE_SESSION_SEND(chatMsgComment, ipcmethod::kChatMsgComment)
TESSIVANE_SESSION_SEND(commitTask, ipcmethod::kCommitTask)
TESSIVANE_SESSION_SEND(createMsgHistory, ipcmethod::kCreateMsgHistory)
TESSIVANE_SESSION_SEND(deleteMsgHistory, ipcmethod::kDeleteMsgHistory)
TESSIVANE_SESSION_SEND(paperFormatting, ipcmethod::kPaperFormatting)
TESSIVANE_SESSION_SEND(sendCompletionVyMsg, ipcmethod::kSendCompletionVyMsg)
TESSIVANE_SESSION_SEND(sendCompletionMsg, ipcmethod::kSendCompletionMsg)
#undef TESSIVANE_SESSION_SEND
