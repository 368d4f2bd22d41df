#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "icopilotmanager.h"

// One operation the manager was asked for: its name, the copilot id ("" for
// checkFunctionSupport) and the other arguments in order. A callback target is recorded
// as its slot name, a chat session proxy as whether it was live.
// One part of a scripted reply to a question: its text, and its delay in milliseconds
// after the part before (or after the question).
struct KQuestionReplyPart
{
    QString content;
    int delayMs = 0;
};

struct KCopilotManagerCall
{
    QString operation;
    QString copilotId;
    QVariantList arguments;
};

// A copilot manager for tests and the host program. It records every call, keeps the
// callback targets it is given (per copilot and slot name, dropped on
// destroyComponentCopilot) and calls them back only by name through the receiver's
// meta-object, on its own thread, never once the receiver is gone.
//
// Default behaviour (setAutoAnswer(false) turns the answers off):
// - receiveQuestion answers questionReplyCount() times through the target, queued:
//   {"bubble_id", "msg_seq" 0.., "content", "is_end" true on the last one}; scripted
//   parts (setQuestionReplies) give the texts and delays instead; each part is made and
//   queued once the one before has been sent, so a count of any size holds one part;
// - triggerBubble answers once, queued: {"bubble_id", "trigger_id", "trigger_type", "result": "ok"};
// - getSessMsgHistory answers once, queued: {"data", "source", "msg_list": [...]};
// - queries answer the scripted maps (defaults below).
class HOSTAPP_API KCopilotManagerStub : public ICopilotManager
{
    Q_OBJECT
public:
    explicit KCopilotManagerStub(QObject* parent = nullptr);
    // Uninstalls itself when it is still the application's manager.
    ~KCopilotManagerStub() override;

    // Installs this manager on the application object; switchOff makes the accessor
    // answer null again (the manager itself lives on).
    void install();
    void switchOff();
    bool isInstalled() const;

    // ICopilotManager
    void createComponentCopilot(const QString& copilotId, const QVariantMap& params,
                                const CopilotCallbackTarget& target) override;
    void destroyComponentCopilot(const QString& copilotId, const QVariantMap& params) override;
    void setChatSessionProxy(const QString& copilotId,
                             const QPointer<DErazeviVerezoSessionProxy>& sessionProxy) override;
    void registerEventNotify(const QString& copilotId, const CopilotCallbackTarget& target) override;
    void receiveQuestion(const QString& copilotId, const QVariantMap& params,
                         const CopilotCallbackTarget& target) override;
    void stopQuestion(const QString& copilotId, const QVariantMap& params) override;
    void triggerBubble(const QString& copilotId, const QString& triggerType, const QVariantMap& data,
                       const CopilotCallbackTarget& target) override;
    void notifyEvent(const QString& copilotId, const QString& eventType, const QVariantMap& data) override;
    void dispatchBubbleId(const QString& copilotId, const QVariantMap& params) override;
    void registerSceneNotify(const QString& copilotId, const CopilotCallbackTarget& target) override;
    QVariantMap getSceneSign(const QString& copilotId) override;
    QVariantMap getIcon(const QString& copilotId, const QStringList& iconIds, const QString& theme) override;
    int getSessionType(const QString& copilotId) override;
    QList<SessionScene> getSessionScenes(const QString& copilotId) override;
    QList<int> getClientTypes(const QString& copilotId) override;
    void getSessMsgHistory(const QString& copilotId, const QVariantMap& params,
                           const CopilotCallbackTarget& target) override;
    void triggerQuote(const QString& copilotId, const QString& quoteId) override;
    void clearQuote(const QString& copilotId, const QString& quoteId) override;
    QVariantMap getAction(const QString& copilotId, const QString& actionType) override;
    void registerQuoteNotify(const QString& copilotId, const CopilotCallbackTarget& target) override;
    QVariantMap checkFunctionSupport(const QVariantMap& params) override;

    // Records.
    QList<KCopilotManagerCall> calls() const { return m_calls; }
    QList<KCopilotManagerCall> callsOf(const QString& operation) const;
    int count(const QString& operation) const { return callsOf(operation).size(); }
    void clearCalls() { m_calls.clear(); }
    // Follows every call as it is recorded (tessivane-host's --trace); empty: none.
    void setCallObserver(std::function<void(const KCopilotManagerCall& call)> observer)
    {
        m_callObserver = std::move(observer);
    }
    // Copilots created and not destroyed since, in creation order.
    QStringList liveCopilots() const { return m_liveCopilots.values(); }
    // Whether a live receiver is kept for the copilot under the slot name.
    bool hasTarget(const QString& copilotId, const QString& slotName) const;

    // Scripting: calls the copilot's kept target now. Each answers false when there is
    // no live target (nothing is called).
    // The copilot's "onEventNotifyCallback" with (eventName, params); its answer in *answer.
    bool sendEvent(const QString& copilotId, const QString& eventName, const QVariantMap& params,
                   QVariant* answer = nullptr);
    bool changeScene(const QString& copilotId, const QVariantMap& scene);  // "onSceneChangedCallback"
    bool changeQuote(const QString& copilotId, const QVariantMap& quote);  // "onQuoteChangedCallback"
    bool answerQuestion(const QString& copilotId, const QVariantMap& reply); // "onReceiveQuestionCallback"
    bool answerBubble(const QString& copilotId, const QVariantMap& reply);   // "onTriggerBubbleCallback"
    bool answerSessMsgHistory(const QString& copilotId, const QVariantMap& history); // "onGetSessMsgHistoryCallback"
    // Emits sigEventDispatch.
    void dispatchEvent(const QString& eventName, const QVariant& data);

    // Answers of the queries.
    void setAutoAnswer(bool on) { m_autoAnswer = on; }
    void setQuestionReplyCount(int count) { m_questionReplyCount = qMax(0, count); }
    // Scripted parts replace the count's "reply part N" texts; none: back to the count.
    void setQuestionReplies(const QList<KQuestionReplyPart>& parts) { m_questionReplies = parts; }
    int questionReplyCount() const { return m_questionReplyCount; }
    // Default {"scene": "writer", "sign": "sign_<copilot id>"}.
    void setSceneSign(const QVariantMap& sign) { m_sceneSign = sign; m_sceneSignSet = true; }
    // Icon id to data; ids not set answer "icon_<theme>_<id>".
    void setIcons(const QVariantMap& icons) { m_icons = icons; }
    // Default {"action_type": type, "enabled": true}.
    void setAction(const QString& actionType, const QVariantMap& action) { m_actions.insert(actionType, action); }
    // Default {"<each name in params["functions"]>": true}.
    void setFunctionSupport(const QVariantMap& support) { m_functionSupport = support; m_functionSupportSet = true; }
    void setSessionType(int type) { m_sessionType = type; }          // default 1
    void setSessionScenes(const QList<SessionScene>& scenes) { m_sessionScenes = scenes; } // default {1, "writer"}
    void setClientTypes(const QList<int>& codes) { m_clientTypes = codes; } // default {0}

private:
    void record(const QString& operation, const QString& copilotId, const QVariantList& arguments);
    void keep(const QString& copilotId, const CopilotCallbackTarget& target);
    // The kept target of the copilot under the slot name; null receiver when none.
    CopilotCallbackTarget target(const QString& copilotId, const QString& slotName) const;
    // Invokes slot(map) on the target now; false when the receiver is gone or has no such slot.
    static bool invoke(const CopilotCallbackTarget& target, const QVariantMap& map);
    // The same, one event-loop turn later, while the copilot is still live.
    // With a delay, that many milliseconds later (still counted as pending until then).
    void invokeLater(const QString& copilotId, const CopilotCallbackTarget& target, const QVariantMap& map,
                     int delayMs = 0);
    // Runs answer so, while the copilot is still live.
    void later(const QString& copilotId, std::function<void()> answer, int delayMs);
    // A question's reply: its parts scripted (or count "reply part N" ones).
    struct QuestionReply
    {
        QString copilotId;
        CopilotCallbackTarget target;
        QString bubbleId;
        QList<KQuestionReplyPart> parts;
        int count = 0;
    };
    // Sends part seq of the reply later, and the next one once it has been sent.
    void replyLater(const std::shared_ptr<QuestionReply>& reply, int seq);

    QList<KCopilotManagerCall> m_calls;
    // The live copilots by the number of their creation, and that number by id: any
    // number of them costs each call a look-up, not a walk through all.
    QMap<quint64, QString> m_liveCopilots;
    QHash<QString, quint64> m_liveNumbers;
    quint64 m_created = 0;
    std::function<void(const KCopilotManagerCall& call)> m_callObserver;
    QMap<QString, QMap<QString, CopilotCallbackTarget>> m_targets;

    bool m_autoAnswer = true;
    int m_questionReplyCount = 3;
    QList<KQuestionReplyPart> m_questionReplies;
    QVariantMap m_sceneSign;
    bool m_sceneSignSet = false;
    QVariantMap m_icons;
    QMap<QString, QVariantMap> m_actions;
    QVariantMap m_functionSupport;
    bool m_functionSupportSet = false;
    int m_sessionType = 1;
    QList<SessionScene> m_sessionScenes;
    QList<int> m_clientTypes;
};
