/*
 * Sends each named request over the session channel as a record of its IPC method name and three
 * request parameters. The macro-made operations differ in the method name alone and meet in
 * send(), while copilotIpcAsyncCall() skips the packing and passes on a record its caller has
 * built.
 */
#include "client/derazeviverezoproxy.h"

#include "client/derazeviverezoproxyprivate.h"
#include "client/ipcmethodnames.h"
#include "client/ipcparams.h"

DErazeviVerezoProxy::DErazeviVerezoProxy(QObject* parent)
    : QObject(parent), d(std::make_unique<DErazeviVerezoProxyPrivate>())
{
}

DErazeviVerezoProxy::~DErazeviVerezoProxy() = default;

// ext is wrapped as a JSON value, so it may be an object, an array or a plain value; data travels
// as text and is not parsed here.
QString DErazeviVerezoProxy::send(const QString& method, const QString& data, QObject* receiver, const QString& slot,
                                  const QString& source, const QJsonValue& ext)
{
    return d->sendRecord(method, requestParams(data, source, QVariant(ext)), receiver, slot);
}

// Calling chatMsgComment(data, ...), for example, becomes send() with "chat_msg_comment" as the
// method and the other arguments unchanged.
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
