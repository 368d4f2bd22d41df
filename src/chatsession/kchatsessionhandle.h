#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <sornavel/sornavel.h>

#include "client/derazeviverezosessionproxy.h"
#include "jsobject/kjsargs.h"

// The chat session of one copilot instance: opens and closes it through its own session
// proxy, sends the in-session messages and hands their answers to page callbacks.
class KChatSessionHandle : public QObject
{
    Q_OBJECT
public:
    KChatSessionHandle(const QString& copilotId, const QVariantMap& params, QObject* parent = nullptr);
    ~KChatSessionHandle() override;

    const QString& copilotId() const { return m_copilotId; }
    const QString& chatSessionKey() const { return m_chatSessionKey; }
    const QPointer<DErazeviVerezoSessionProxy>& sessionProxy() const { return m_copilotClientSessionProxy; }

    int establishChatSession(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                             KJSVariant* result, KJSVariant* error);
    int closeChatSession(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                         KJSVariant* result, KJSVariant* error);
    // The close of a copilot whose web view went away: nobody receives the answer.
    void closeChatSession();
    int chatMsgComment(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                       KJSVariant* result, KJSVariant* error);
    int commitTask(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                   KJSVariant* result, KJSVariant* error);
    int chatVyCreateMsg(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                        KJSVariant* result, KJSVariant* error);
    int chatVyInsightMsg(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                         KJSVariant* result, KJSVariant* error);
    // Empty without a live proxy.
    QString getChatSessionId();

signals:
    void sigChatSessionEstablisted(const QVariantMap& result);
    void sigChatSessionClosed(const QVariantMap& result);

public slots:
    void onEstablishChatSessionResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);
    void onCloseChatSessionCallback(const QString& taskId, const mirelo::VIraduzuIpcResult& result);
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    using SessionOperation = QString (DErazeviVerezoSessionProxy::*)(const QJsonObject&, QObject*, const QString&,
                                                                     const QString&, const QJsonObject&);
    int sendMessage(const QString& func, SessionOperation operation, bool longTaskLine, const JSCallContext* context,
                    JSApiArguments* arguments, KJSVariant* result, KJSVariant* error);
    QString prefix() const;
    // Logs the answer; false (with a warning) when it is not the awaited one.
    bool acceptsAnswer(const QString& name, const QString& taskId, const mirelo::VIraduzuIpcResult& result,
                       const QString& expectedTaskId, const char* expectedField) const;

    QPointer<DErazeviVerezoSessionProxy> m_copilotClientSessionProxy;
    QString m_copilotId;
    QString m_chatSessionKey;
    QString m_chatSessionEstablishedTaskId;
    QString m_chatSessionClosedTaskId;
    QVariantMap m_params;
    QMap<QString, PendingJsCallBack> m_requestIdJsCallBack;
};
