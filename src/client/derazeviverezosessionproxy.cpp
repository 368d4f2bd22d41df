/*
 * Adds the requests of one chat session to the base proxy and tracks whether that session still
 * has to be closed. getChatSession() marks it open once its request has gone out, closeSession()
 * marks it closed, and the destructor sends a closing request if the mark still says open. The
 * macro-made requests neither read nor change the mark, so their order is up to the caller.
 */
#include "client/derazeviverezosessionproxy.h"

#include "client/ipcmethodnames.h"

DErazeviVerezoSessionProxy::DErazeviVerezoSessionProxy(QObject* parent, const QString& name)
    : DErazeviVerezoBaseProxy(parent, name)
{
}

DErazeviVerezoSessionProxy::~DErazeviVerezoSessionProxy()
{
    // An open session is closed by its proxy; nobody waits for that answer.
    if (!m_closed) {
        m_closed = true;
        // The base part is destroyed after this body, so the channel is still there for send() to
        // use.
        send(ipcmethod::kCloseSession, QJsonObject(), nullptr, QString(), QString(), QJsonObject());
    }
}

QString DErazeviVerezoSessionProxy::closeSession(const QJsonObject& data, QObject* receiver, const QString& slot,
                                                 const QString& source, const QJsonObject& ext)
{
    // Set whatever send() returns, so the destructor does not send a second close after an
    // explicit one.
    m_closed = true;
    return send(ipcmethod::kCloseSession, data, receiver, slot, source, ext);
}

QString DErazeviVerezoSessionProxy::getChatSession(const QJsonObject& data, QObject* receiver, const QString& slot,
                                                   const QString& source, const QJsonObject& ext)
{
    // A non-empty id is taken to mean that the request went out, not that a session was opened.
    // With no channel send() gives "", m_closed keeps its value, and a fresh proxy stays closed
    // and sends nothing when destroyed.
    const QString taskId = send(ipcmethod::kGetChatSession, data, receiver, slot, source, ext);
    // A request that did not go out opened nothing there would be to close.
    if (!taskId.isEmpty())
        m_closed = false;
    return taskId;
}

// getChatSession and closeSession are written out above because they also change m_closed.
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
