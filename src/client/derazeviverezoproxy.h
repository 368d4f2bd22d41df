#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <memory>

#include "kcopilotchannelholder.h"

// Session channel of a proxy, obtained on first use.
class DErazeviVerezoProxyPrivate
{
public:
    DErazeviVerezoProxyPrivate();

    ICopilotSessionChannel* channel();
    // Logs "%1 copilotchannel nullptr" and answers "" without a channel.
    QString asyncCall(const QString& member, const QGenericArgument& argument, QObject* receiver,
                      const QString& slot);
    QString getChatSessionId();

private:
    KCopilotChannelHolder<ICopilotSessionChannel> m_channel;
};

// Requests of CopilotIpcClient: "data" text, "source" text, "ext" a JSON value.
class DErazeviVerezoProxy : public QObject
{
public:
    explicit DErazeviVerezoProxy(QObject* parent = nullptr);
    ~DErazeviVerezoProxy() override;

    QString chatMsgComment(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                           const QJsonValue& ext);
    QString commitTask(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                       const QJsonValue& ext);
    QString getChatSession(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                           const QJsonValue& ext);
    QString getGuessTplList(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                            const QJsonValue& ext);
    QString getGuideContent(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                            const QJsonValue& ext);
    QString getPromptTplList(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                             const QJsonValue& ext);
    QString sendCompletionMsg(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                              const QJsonValue& ext);
    // The caller's record (generic argument "const mirelo::VIraduzuIpcArg&") as it is.
    QString copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver, const QString& slot);

private:
    QString send(const QString& method, const QString& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonValue& ext);

    std::unique_ptr<DErazeviVerezoProxyPrivate> d;
};

// Session-channel proxy carrying a name (kept, not used by any operation).
class DErazeviVerezoBaseProxy : public QObject
{
public:
    DErazeviVerezoBaseProxy(QObject* parent, const QString& name);
    ~DErazeviVerezoBaseProxy() override;

    QString copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver, const QString& slot);
    QString getChatSessionId();

protected:
    // "data" and "ext" JSON objects, "source" text; "" without the private part.
    QString send(const QString& method, const QJsonObject& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonObject& ext);

private:
    std::unique_ptr<DErazeviVerezoProxyPrivate> d;
    QString m_name;
};

// The proxy of one chat session. Destroyed while open, it sends "close_session" itself.
class DErazeviVerezoSessionProxy : public DErazeviVerezoBaseProxy
{
public:
    DErazeviVerezoSessionProxy(QObject* parent, const QString& name);
    ~DErazeviVerezoSessionProxy() override;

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
