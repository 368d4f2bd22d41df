#pragma once

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

#include <sornavel/sornavel.h>

#include "jsobject/kjsargs.h"

class KChatSessionHandle;
class DErazeviVerezoRequestProxy;
class VIraduzuMsgHistoryProxy;

// One copilot instance: bound to its page's web view and announced to the host's copilot
// manager; keeps the page callbacks the manager's notifications reach, and owns the
// instance's chat session. Only KCommonAIHandle deletes it.
class VIraduzuHandle : public QObject
{
    Q_OBJECT
public:
    explicit VIraduzuHandle(const QVariantMap& params, QObject* parent = nullptr);
    ~VIraduzuHandle() override;

    const QString& copilotId() const { return m_copilotId; }
    const QSharedPointer<KChatSessionHandle>& chatSessionHandle() const { return m_chatSessionHandle; }
    const QVariantMap& params() const { return m_params; }

    void monitorWebviewDestroy();
    void createComponentCopilot(const QVariantMap& params);
    void destroyComponentCopilot();

    // Handlers of the page's copilot object.
    int destroy(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                KJSVariant* result, KJSVariant* error);
    int getChatSession(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                       KJSVariant* result, KJSVariant* error);
    int getUserSessList(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                        KJSVariant* result, KJSVariant* error);
    int getSessMsgHistory(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                          KJSVariant* result, KJSVariant* error);
    int reportSessMsgHistory(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                             KJSVariant* result, KJSVariant* error);

    void createChatSessionHandle(const QVariantMap& params);

    // Operations behind the page's methods, mostly forwarded to the copilot manager.
    void registerEventNotify(const PendingJsCallBack& callback);
    void registerReplyQuestionCb(const PendingJsCallBack& callback);
    void receiveQuestion(const QVariantMap& params, const PendingJsCallBack& callback);
    void stopQuestion(const QVariantMap& params);
    void triggerBubble(const QString& triggerType, const QVariantMap& params, const PendingJsCallBack& callback);
    void notifyEvent(const QString& eventType, const QVariantMap& params);
    void dispatchBubbleId(const QVariantMap& params);
    QVariantMap getIcon(const QStringList& idList, const QString& themeName);
    QVariantMap getSceneSign();
    void registerSceneNotify(const PendingJsCallBack& callback);
    void triggerQuote(const QString& quoteId);
    void clearQuote(const QString& quoteId);
    QVariantMap getAction(const QString& actionType);
    void registerQuoteNotify(const PendingJsCallBack& callback);
    QVariantMap checkFunctionSupport(const QVariantMap& params);
    // "<chat session id>_<compact uuid>".
    QString createBubbleId();

    // "<bubble_id>_<trigger_id>" of bubble data.
    static QString triggerJsCbId(const QVariantMap& params);

signals:
    void sigCopilotDestroy(const QString& copilotId);

public slots:
    QVariant onEventNotifyCallback(const QString& eventName, const QVariantMap& params);
    void onReceiveQuestionCallback(const QVariantMap& result);
    void onTriggerBubbleCallback(const QVariantMap& result);
    void onSceneChangedCallback(const QVariantMap& result);
    void onGetUserSessListCallback(const QString& taskId, const mirelo::VIraduzuIpcResult& result);
    void onGetSessMsgHistoryCallback(const QVariantMap& result);
    void onReportSessMsgHistoryCallback(const QString& taskId, const mirelo::VIraduzuIpcResult& result);
    void onQuoteChangedCallback(const QVariantMap& result);
    void onWebviewDestory();

private:
    using LocalEventHandler = QVariant (VIraduzuHandle::*)(const QVariantMap&);
    QVariant createBubbleIdForEvent(const QVariantMap& params);

    // What the three history methods share: the checks and the "data" and "source" texts.
    // False when the call must end with the status already set in *status.
    bool readHistoryArgs(const QString& func, JSApiArguments* arguments, KJSVariant* result, KJSVariant* error,
                         QVariantMap* map, QString* data, QString* source, int* status);
    // One answer to the request under taskId in callbacks (task id to the callback of its
    // call); the answer that ends the request removes the entry.
    void deliverIpcAnswer(const QString& func, const char* fieldName, QMap<QString, PendingJsCallBack>& callbacks,
                          const QString& taskId, const mirelo::VIraduzuIpcResult& result);
    static void deliver(const PendingJsCallBack& callback, const QVariantMap& data);

    QSharedPointer<KChatSessionHandle> m_chatSessionHandle;
    std::unique_ptr<VIraduzuMsgHistoryProxy> m_copilotMsgHistoryProxy;
    std::unique_ptr<DErazeviVerezoRequestProxy> m_copilotClientRequestProxy;
    PendingJsCallBack m_eventNotifyJsCb;
    PendingJsCallBack m_replyQuestionJsCb;
    PendingJsCallBack m_sceneNotifyJsCb;
    // Keyed by task id: with two calls in flight, each answer finds its own call's callback.
    QMap<QString, PendingJsCallBack> m_getUserSessListJsCb;
    PendingJsCallBack m_getSessMsgHistoryJsCb;
    QMap<QString, PendingJsCallBack> m_reportSessMsgHistoryJsCb;
    PendingJsCallBack m_quoteNotifyJsCb;
    QMap<QString, PendingJsCallBack> m_triggerBubbleJsCbs;
    QString m_copilotId;
    QVariantMap m_params;
};
