#pragma once

#include "derazeviverezobaseproxy.h"

// The proxy of one chat session. Destroyed while open, it sends "close_session" itself.
class DErazeviVerezoSessionProxy : public DErazeviVerezoBaseProxy
{
public:
    DErazeviVerezoSessionProxy(QObject* parent, const QString& name);
    ~DErazeviVerezoSessionProxy() override;

#define TESSIVANE_OPERATION(family, op) TESSIVANE_PROXY_OPERATION(family, op, const QJsonObject&, const QJsonObject&)
    TESSIVANE_OPERATION("CopilotIpcClientSession", chatVyCreateMsg)
    TESSIVANE_OPERATION("CopilotIpcClientSession", chatVyInsightMsg)
    TESSIVANE_OPERATION("CopilotIpcClientSession", chatFileChatArticleMsg)
    TESSIVANE_OPERATION("CopilotIpcClientSession", chatFileChatDocMsg)
    TESSIVANE_OPERATION("CopilotIpcClientSession", chatFileChatImageMsg)
    TESSIVANE_OPERATION("CopilotIpcClientSession", chatFileChatPdfMsg)
    TESSIVANE_OPERATION("CopilotIpcClientSession", chatFileCreateMsg)
    TESSIVANE_OPERATION("CopilotIpcClientSession", chatMsgComment)
    TESSIVANE_OPERATION("CopilotIpcClientSession", closeSession)
    TESSIVANE_OPERATION("ChatSession", commitTask)
    TESSIVANE_OPERATION("CopilotIpcClientSession", createMsgHistory)
    TESSIVANE_OPERATION("CopilotIpcClientSession", deleteMsgHistory)
    TESSIVANE_OPERATION("CopilotIpcClientSession", getChatSession)
    TESSIVANE_OPERATION("CopilotIpcClientSession", paperFormatting)
    TESSIVANE_OPERATION("CopilotIpcClientSession", sendCompletionVyMsg)
    TESSIVANE_OPERATION("CopilotIpcClientSession", sendCompletionMsg)
#undef TESSIVANE_OPERATION

    // Every named request of a session: "data" and "ext" JSON objects, "source" text.
    QString send(const QString& method, const QJsonObject& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonObject& ext);
    // The same with the record's params as they are: "close_session" marks the session
    // closed before it goes, a "get_chat_session" that went out marks it open.
    QString sendParams(const QString& method, const QVariantMap& params, QObject* receiver, const QString& slot);

    bool isClosed() const { return m_closed; }

private:
    // Nothing is open until a "get_chat_session" request goes out.
    bool m_closed = true;
};
