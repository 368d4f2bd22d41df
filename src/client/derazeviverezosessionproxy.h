/*
 * Offers the requests of a chat session as uniform methods taking JSON objects, on top of the base
 * proxy's channel and send(). One flag records whether a session is open: a get-session request
 * that goes out clears it, a close request sets it, and the destructor reads it.
 */
#pragma once

#include "derazeviverezobaseproxy.h"

// The proxy of one chat session. Destroyed while open, it sends "close_session" itself.
class DErazeviVerezoSessionProxy : public DErazeviVerezoBaseProxy
{
public:
    DErazeviVerezoSessionProxy(QObject* parent, const QString& name);
    ~DErazeviVerezoSessionProxy() override;

// Each operation returns the string send() gives, empty when there is no channel. A name added
// here also needs a body in the source file.
#define TESSIVANE_SESSION_OPERATION(op)                                                                          \
    QString op(const QJsonObject& data, QObject* receiver, const QString& slot, const QString& source,           \
               const QJsonObject& ext);
    TESSIVANE_SESSION_OPERATION(chatVyCreateMsg)
    TESSIVANE_SESSION_OPERATION(chatVyInsightMsg)
    TESSIVANE_SESSION_OPERATION(chatFileChatArticleMsg)
    TESSIVANE_SESSION_OPERATION(chatFileChatDocMsg)
    TESSIVANE_SESSION_OPERATION(chatFileChatImageMsg)
    TESSIVANE_SESSION_OPERATION(chatFileChatPdfMsg)
    TESSIVANE_SESSION_OPERATION(chatFileCreateMsg)
    TESSIVANE_SESSION_OPERATION(chatMsgComment)
    TESSIVANE_SESSION_OPERATION(closeSession)
    TESSIVANE_SESSION_OPERATION(commitTask)
    TESSIVANE_SESSION_OPERATION(createMsgHistory)
    TESSIVANE_SESSION_OPERATION(deleteMsgHistory)
    TESSIVANE_SESSION_OPERATION(getChatSession)
    TESSIVANE_SESSION_OPERATION(paperFormatting)
    TESSIVANE_SESSION_OPERATION(sendCompletionVyMsg)
    TESSIVANE_SESSION_OPERATION(sendCompletionMsg)
#undef TESSIVANE_SESSION_OPERATION

    bool isClosed() const { return m_closed; }

private:
    // Nothing is open until a "get_chat_session" request goes out.
    bool m_closed = true;
};
