#pragma once

#include <functional>
#include <optional>

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <sornavel/sornavel.h>

#include "client/derazeviverezosessionproxy.h"
#include "ipcapi/kipcmembers.h"
#include "ipcapi/kipcrequestcore.h"
#include "jsobject/kjscall.h"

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

    // The page's chat session methods (bound in KJObjChatSession's member table).
    int establishChatSession(kjs::Call& call);
    int closeChatSession(kjs::Call& call);
    // The messages: the rows of ipcmethods::kChatSessionRows after establishment and close
    // ("data" JSON text, "source" text, answered to the page's callback).
    int chatMsgComment(kjs::Call& call) { return request(Rows::row<Rows::at("chatMsgComment")>(), call); }
    int commitTask(kjs::Call& call) { return request(Rows::row<Rows::at("commitTask")>(), call); }
    int chatVyCreateMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatVyCreateMsg")>(), call); }
    int chatVyInsightMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatVyInsightMsg")>(), call); }
    // The operation of each row, in the rows' order.
    static constexpr ipcmembers::Operation<KChatSessionHandle> kOperations[] = {
        {"establishChatSession", &KChatSessionHandle::establishChatSession},
        {"closeChatSession", &KChatSessionHandle::closeChatSession},
        {"chatMsgComment", &KChatSessionHandle::chatMsgComment},
        {"commitTask", &KChatSessionHandle::commitTask},
        {"chatVyCreateMsg", &KChatSessionHandle::chatVyCreateMsg},
        {"chatVyInsightMsg", &KChatSessionHandle::chatVyInsightMsg},
    };
    int getChatSessionId(kjs::Call& call);

    // The close of a copilot whose web view went away: nobody receives the answer.
    void closeForGoneView();
    // The copilot ended (the page destroyed it or its web view went): the page hears no
    // more of this session. The messages' callbacks are released and later answers
    // dropped; establishment and close outcomes are no longer signalled, and
    // sigDetachedFromPage has the listeners revoked.
    void detachFromPage();
    // Empty without a live proxy.
    QString chatSessionId();

signals:
    void sigChatSessionEstablisted(const QVariantMap& result);
    void sigChatSessionClosed(const QVariantMap& result);
    void sigDetachedFromPage();

public slots:
    void onEstablishChatSessionResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);
    void onCloseChatSessionCallback(const QString& taskId, const mirelo::VIraduzuIpcResult& result);
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    using Rows = ipcmethods::RowsOf<ipcmethods::kChatSessionRows>;
    using Sent = ipccore::RequestCore::Sent;
    // A message's row through the request core.
    int request(const ipcmethods::Row& row, kjs::Call& call);
    // The line of a request's task id.
    using TaskLine = std::function<QString(const QString& taskId)>;
    static const ipcmethods::Row& row(const char* method);
    TaskLine prefixedTaskLine() const;
    static TaskLine plainTaskLine();
    // A row of the session (ipcmethods::kChatSessionRows) through the request core, on the
    // live proxy, answered to the slot named (none: to nobody); the callback waiting, if
    // any. The task id goes to *taskIdOut as well; a failure is logged.
    Sent send(const ipcmethods::Row& row, const QJsonObject& data, const QString& slot, const QString& source,
              const TaskLine& taskLine, const std::optional<PendingJsCallBack>& waiting,
              QString* taskIdOut = nullptr);
    int sendMessage(const ipcmethods::Row& row, const TaskLine& taskLine, kjs::Call& call);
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
    ipccore::RequestCore m_requests; // the messages' callbacks, by task id
    bool m_detached = false;
};
