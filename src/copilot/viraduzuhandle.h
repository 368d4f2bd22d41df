#pragma once

#include <functional>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

#include <sornavel/sornavel.h>

#include "ipcapi/kipcrequestcore.h"
#include "jsobject/kjscall.h"
#include "jsobject/kjsdelivery.h"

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
    // Ended by destroy or by its web view: the handle lives one event-loop turn more, but
    // the page's objects already find nothing behind them.
    bool hasEnded() const { return m_detached; }

    void monitorWebviewDestroy();
    void createComponentCopilot(const QVariantMap& params);
    void destroyComponentCopilot();

    // The page's copilot methods (bound in KJObjCopilot's member table).
    int destroy(kjs::Call& call);
    int getChatSession(kjs::Call& call);
    int getUserSessList(kjs::Call& call);
    int getSessMsgHistory(kjs::Call& call);
    int reportSessMsgHistory(kjs::Call& call);
    int registerEventNotify(kjs::Call& call);
    int registerReplyQuestionCb(kjs::Call& call);
    int receiveQuestion(kjs::Call& call);
    int stopQuestion(kjs::Call& call);
    int triggerBubble(kjs::Call& call);
    int notifyEvent(kjs::Call& call);
    int dispatchBubbleId(kjs::Call& call);
    int getIcon(kjs::Call& call);
    int getSceneSign(kjs::Call& call);
    int registerSceneNotify(kjs::Call& call);
    int triggerQuote(kjs::Call& call);
    int clearQuote(kjs::Call& call);
    int getAction(kjs::Call& call);
    int registerQuoteNotify(kjs::Call& call);
    int checkFunctionSupport(kjs::Call& call);
    int createBubbleId(kjs::Call& call);

    void createChatSessionHandle(const QVariantMap& params);
    // "<chat session id>_<compact uuid>".
    QString newBubbleId();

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
    VIraduzuHandle(const QString& copilotId, const QVariantMap& params, QObject* parent);
    using LocalEventHandler = QVariant (VIraduzuHandle::*)(const QVariantMap&);
    QVariant createBubbleIdForEvent(const QVariantMap& params);

    // What the three history methods share: the checks and the "data" and "source" texts.
    // False when the call must end with the status already set in *status.
    bool readHistoryArgs(const QString& func, kjs::Call& call, QVariantMap* map, QString* data, QString* source,
                         int* status);
    // What the session list and the history report share: the checks, the request core's
    // send step around the row's own (which sends the row's IPC method and logs the task
    // id), the answer.
    using HistoryStep = std::function<QString(const QString& func, const QString& method, const QString& data,
                                              const QString& source)>;
    int historyRequest(const ipcmethods::Row& row, ipccore::RequestCore& requests, const QString& noProxyText,
                       const HistoryStep& step, kjs::Call& call);
    // A refused parameter: a warning under "KJObjCopilot::<method>", the failure result, status 1.
    int refuse(kjs::Call& call, const char* method, const QString& text) const;
    // A notification for the page, from the slot named, under the caller's rule
    // (kjsdelivery.h); nothing once the page is detached.
    void deliver(const char* slot, const PendingJsCallBack& callback, const QVariantMap& data,
                 const kjs::Delivery& rule) const;
    // The instance ended: its page hears nothing more of it, though the handle lives until
    // the next event-loop turn. Every stored callback (its chat session's too) is released
    // and answers arriving meanwhile are dropped.
    void detachFromPage();

    QSharedPointer<KChatSessionHandle> m_chatSessionHandle;
    std::unique_ptr<VIraduzuMsgHistoryProxy> m_copilotMsgHistoryProxy;
    std::unique_ptr<DErazeviVerezoRequestProxy> m_copilotClientRequestProxy;
    PendingJsCallBack m_eventNotifyJsCb;
    PendingJsCallBack m_replyQuestionJsCb;
    PendingJsCallBack m_sceneNotifyJsCb;
    // By task id: with two calls in flight, each answer finds its own call's callback.
    ipccore::RequestCore m_getUserSessListJsCb;
    PendingJsCallBack m_getSessMsgHistoryJsCb;
    ipccore::RequestCore m_reportSessMsgHistoryJsCb;
    PendingJsCallBack m_quoteNotifyJsCb;
    QMap<QString, PendingJsCallBack> m_triggerBubbleJsCbs;
    QString m_copilotId;
    QVariantMap m_params;
    bool m_detached = false;
    QPointer<QObject> m_monitoredView; // the web view whose destruction ends the instance
};
