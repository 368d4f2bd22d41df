#include <hostapp/kcopilotmanagerstub.h>

#include <QMetaObject>
#include <QTimer>

#include <hostapp/kcoreapplication.h>
#include <hostapp/kpendinganswers.h>

namespace {

// The sending methods look targets up under these names. A target registered with another slot
// name is kept but not reached by them, while automatic answers use the target that was passed in.
const char kEventSlot[] = "onEventNotifyCallback";
const char kQuestionSlot[] = "onReceiveQuestionCallback";
const char kBubbleSlot[] = "onTriggerBubbleCallback";
const char kSceneSlot[] = "onSceneChangedCallback";
const char kQuoteSlot[] = "onQuoteChangedCallback";
const char kHistorySlot[] = "onGetSessMsgHistoryCallback";

} // namespace

KCopilotManagerStub::KCopilotManagerStub(QObject* parent)
    : ICopilotManager(parent), m_sessionScenes{SessionScene{1, QStringLiteral("writer")}}, m_clientTypes{0}
{
}

KCopilotManagerStub::~KCopilotManagerStub()
{
    // Taken out only when this object is the installed one, so a manager installed after it stays
    // in place.
    if (isInstalled())
        KCoreApplication::coreInstance()->setCopilotManager(nullptr);
}

void KCopilotManagerStub::install()
{
    if (KCoreApplication* app = KCoreApplication::coreInstance())
        app->setCopilotManager(this);
}

void KCopilotManagerStub::switchOff()
{
    // isInstalled() has already shown that the application object exists, so the pointer needs no
    // check of its own.
    if (isInstalled())
        KCoreApplication::coreInstance()->setCopilotManager(nullptr);
}

// False without an application object of the host's own class, as well as when another manager
// holds the place.
bool KCopilotManagerStub::isInstalled() const
{
    KCoreApplication* app = KCoreApplication::coreInstance();
    return app && app->getCopilotManager() == this;
}

void KCopilotManagerStub::createComponentCopilot(const QString& copilotId, const QVariantMap& params,
                                                 const CopilotCallbackTarget& target)
{
    record(QStringLiteral("createComponentCopilot"), copilotId, {params, target.slotName});
    keep(copilotId, target);
    if (!m_liveNumbers.contains(copilotId)) {
        m_liveNumbers.insert(copilotId, ++m_created);
        m_liveCopilots.insert(m_created, copilotId);
    }
}

void KCopilotManagerStub::destroyComponentCopilot(const QString& copilotId, const QVariantMap& params)
{
    record(QStringLiteral("destroyComponentCopilot"), copilotId, {params});
    m_targets.remove(copilotId);
    const auto live = m_liveNumbers.constFind(copilotId);
    if (live != m_liveNumbers.constEnd()) {
        m_liveCopilots.remove(*live);
        m_liveNumbers.erase(live);
    }
}

void KCopilotManagerStub::setChatSessionProxy(const QString& copilotId,
                                              const QPointer<DErazeviVerezoSessionProxy>& sessionProxy)
{
    // Only whether the proxy was alive at the time of the call is recorded; the pointer itself is
    // not kept.
    record(QStringLiteral("setChatSessionProxy"), copilotId, {!sessionProxy.isNull()});
}

void KCopilotManagerStub::registerEventNotify(const QString& copilotId, const CopilotCallbackTarget& target)
{
    record(QStringLiteral("registerEventNotify"), copilotId, {target.slotName});
    keep(copilotId, target);
}

void KCopilotManagerStub::receiveQuestion(const QString& copilotId, const QVariantMap& params,
                                          const CopilotCallbackTarget& target)
{
    record(QStringLiteral("receiveQuestion"), copilotId, {params, target.slotName});
    keep(copilotId, target);
    if (!m_autoAnswer)
        return;
    auto reply = std::make_shared<QuestionReply>();
    reply->copilotId = copilotId;
    reply->target = target;
    reply->bubbleId = params.value(QStringLiteral("bubble_id")).toString();
    reply->parts = m_questionReplies;
    reply->count = reply->parts.isEmpty() ? m_questionReplyCount : reply->parts.size();
    if (reply->count > 0)
        replyLater(reply, 0);
}

// The parts of a reply are made one at a time, each as the one before is sent: a count of
// any size costs one part's memory, and the parts of a copilot destroyed meanwhile are
// never made.
void KCopilotManagerStub::replyLater(const std::shared_ptr<QuestionReply>& reply, int seq)
{
    const bool scripted = !reply->parts.isEmpty();
    const int delayMs = scripted ? qMax(0, reply->parts.at(seq).delayMs) : 0;
    later(reply->copilotId, [this, reply, seq, scripted]() {
        invoke(reply->target, {{QStringLiteral("bubble_id"), reply->bubbleId},
                               {QStringLiteral("msg_seq"), seq},
                               {QStringLiteral("content"), scripted ? reply->parts.at(seq).content
                                                                    : QStringLiteral("reply part %1").arg(seq)},
                               {QStringLiteral("is_end"), seq == reply->count - 1}});
        // Delays add up: each part comes its delay after the one before. A receiver gone
        // ends the reply.
        if (seq + 1 < reply->count && reply->target.receiver)
            replyLater(reply, seq + 1);
    }, delayMs);
}

void KCopilotManagerStub::stopQuestion(const QString& copilotId, const QVariantMap& params)
{
    record(QStringLiteral("stopQuestion"), copilotId, {params});
}

void KCopilotManagerStub::triggerBubble(const QString& copilotId, const QString& triggerType,
                                        const QVariantMap& data, const CopilotCallbackTarget& target)
{
    record(QStringLiteral("triggerBubble"), copilotId, {triggerType, data, target.slotName});
    keep(copilotId, target);
    if (!m_autoAnswer)
        return;
    invokeLater(copilotId, target, {{QStringLiteral("bubble_id"), data.value(QStringLiteral("bubble_id")).toString()},
                         {QStringLiteral("trigger_id"), data.value(QStringLiteral("trigger_id")).toString()},
                         {QStringLiteral("trigger_type"), triggerType},
                         {QStringLiteral("result"), QStringLiteral("ok")}});
}

void KCopilotManagerStub::notifyEvent(const QString& copilotId, const QString& eventType, const QVariantMap& data)
{
    record(QStringLiteral("notifyEvent"), copilotId, {eventType, data});
}

void KCopilotManagerStub::dispatchBubbleId(const QString& copilotId, const QVariantMap& params)
{
    record(QStringLiteral("dispatchBubbleId"), copilotId, {params});
}

void KCopilotManagerStub::registerSceneNotify(const QString& copilotId, const CopilotCallbackTarget& target)
{
    record(QStringLiteral("registerSceneNotify"), copilotId, {target.slotName});
    keep(copilotId, target);
}

QVariantMap KCopilotManagerStub::getSceneSign(const QString& copilotId)
{
    record(QStringLiteral("getSceneSign"), copilotId, {});
    // The separate flag lets a scripted map win even when it is empty. Otherwise the sign is built
    // from the copilot id: "c1" gives "sign_c1".
    if (m_sceneSignSet)
        return m_sceneSign;
    return {{QStringLiteral("scene"), QStringLiteral("writer")},
            {QStringLiteral("sign"), QStringLiteral("sign_%1").arg(copilotId)}};
}

QVariantMap KCopilotManagerStub::getIcon(const QString& copilotId, const QStringList& iconIds, const QString& theme)
{
    record(QStringLiteral("getIcon"), copilotId, {iconIds, theme});
    QVariantMap icons;
    // An id without a scripted icon gets a text made of theme and id: "open" in theme "dark" gives
    // "icon_dark_open". An id listed twice ends up as one entry.
    for (const QString& id : iconIds)
        icons.insert(id, m_icons.value(id, QStringLiteral("icon_%1_%2").arg(theme, id)));
    return icons;
}

int KCopilotManagerStub::getSessionType(const QString& copilotId)
{
    record(QStringLiteral("getSessionType"), copilotId, {});
    return m_sessionType;
}

QList<SessionScene> KCopilotManagerStub::getSessionScenes(const QString& copilotId)
{
    record(QStringLiteral("getSessionScenes"), copilotId, {});
    return m_sessionScenes;
}

QList<int> KCopilotManagerStub::getClientTypes(const QString& copilotId)
{
    record(QStringLiteral("getClientTypes"), copilotId, {});
    return m_clientTypes;
}

void KCopilotManagerStub::getSessMsgHistory(const QString& copilotId, const QVariantMap& params,
                                            const CopilotCallbackTarget& target)
{
    record(QStringLiteral("getSessMsgHistory"), copilotId, {params, target.slotName});
    keep(copilotId, target);
    if (!m_autoAnswer)
        return;
    const QVariantList messages{
        QVariantMap{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("question")}},
        QVariantMap{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), QStringLiteral("answer")}}};
    invokeLater(copilotId, target, {{QStringLiteral("data"), params.value(QStringLiteral("data"))},
                         {QStringLiteral("source"), params.value(QStringLiteral("source"))},
                         {QStringLiteral("msg_list"), messages}});
}

void KCopilotManagerStub::triggerQuote(const QString& copilotId, const QString& quoteId)
{
    record(QStringLiteral("triggerQuote"), copilotId, {quoteId});
}

void KCopilotManagerStub::clearQuote(const QString& copilotId, const QString& quoteId)
{
    record(QStringLiteral("clearQuote"), copilotId, {quoteId});
}

QVariantMap KCopilotManagerStub::getAction(const QString& copilotId, const QString& actionType)
{
    record(QStringLiteral("getAction"), copilotId, {actionType});
    const auto it = m_actions.constFind(actionType);
    // A scripted action replaces the default as a whole; nothing is merged into it, not even
    // action_type.
    if (it != m_actions.constEnd())
        return *it;
    return {{QStringLiteral("action_type"), actionType}, {QStringLiteral("enabled"), true}};
}

void KCopilotManagerStub::registerQuoteNotify(const QString& copilotId, const CopilotCallbackTarget& target)
{
    record(QStringLiteral("registerQuoteNotify"), copilotId, {target.slotName});
    keep(copilotId, target);
}

QVariantMap KCopilotManagerStub::checkFunctionSupport(const QVariantMap& params)
{
    // The request names no copilot, so the call is recorded under an empty id.
    record(QStringLiteral("checkFunctionSupport"), QString(), {params});
    // A scripted answer is returned whatever functions are asked about. Without one, each name
    // listed under "functions" is reported as supported, and a missing list gives an empty map.
    if (m_functionSupportSet)
        return m_functionSupport;
    QVariantMap support;
    for (const QString& name : params.value(QStringLiteral("functions")).toStringList())
        support.insert(name, true);
    return support;
}

QList<KCopilotManagerCall> KCopilotManagerStub::callsOf(const QString& operation) const
{
    QList<KCopilotManagerCall> out;
    for (const KCopilotManagerCall& call : m_calls) {
        if (call.operation == operation)
            out.append(call);
    }
    return out;
}

// Also false when a target was stored but its receiver has been deleted since.
bool KCopilotManagerStub::hasTarget(const QString& copilotId, const QString& slotName) const
{
    return !target(copilotId, slotName).receiver.isNull();
}

// Passes two arguments and takes a QVariant back, so it cannot go through invoke(). The direct
// connection runs the slot inside this call, on the calling thread, and the reply is therefore
// ready when invokeMethod() returns.
bool KCopilotManagerStub::sendEvent(const QString& copilotId, const QString& eventName, const QVariantMap& params,
                                    QVariant* answer)
{
    const CopilotCallbackTarget t = target(copilotId, QLatin1String(kEventSlot));
    if (!t.receiver)
        return false;
    QVariant reply;
    const bool ok = QMetaObject::invokeMethod(t.receiver.data(), t.slotName.toLatin1().constData(),
                                              Qt::DirectConnection, Q_RETURN_ARG(QVariant, reply),
                                              Q_ARG(QString, eventName), Q_ARG(QVariantMap, params));
    // If the slot could not be invoked, the answer is still overwritten, with an invalid variant.
    // Without a receiver the method has returned earlier and the answer is untouched.
    if (answer)
        *answer = reply;
    return ok;
}

bool KCopilotManagerStub::changeScene(const QString& copilotId, const QVariantMap& scene)
{
    return invoke(target(copilotId, QLatin1String(kSceneSlot)), scene);
}

bool KCopilotManagerStub::changeQuote(const QString& copilotId, const QVariantMap& quote)
{
    return invoke(target(copilotId, QLatin1String(kQuoteSlot)), quote);
}

bool KCopilotManagerStub::answerQuestion(const QString& copilotId, const QVariantMap& reply)
{
    // Goes to the target stored last for this copilot's question slot and runs before the method
    // returns. Repeated calls can deliver a reply in parts, and the automatic-answer setting plays
    // no role.
    return invoke(target(copilotId, QLatin1String(kQuestionSlot)), reply);
}

bool KCopilotManagerStub::answerBubble(const QString& copilotId, const QVariantMap& reply)
{
    return invoke(target(copilotId, QLatin1String(kBubbleSlot)), reply);
}

bool KCopilotManagerStub::answerSessMsgHistory(const QString& copilotId, const QVariantMap& history)
{
    return invoke(target(copilotId, QLatin1String(kHistorySlot)), history);
}

void KCopilotManagerStub::dispatchEvent(const QString& eventName, const QVariant& data)
{
    // Reaches whoever is connected to the signal; stored targets are not used and nothing is
    // recorded.
    emit sigEventDispatch(eventName, data);
}

void KCopilotManagerStub::record(const QString& operation, const QString& copilotId, const QVariantList& arguments)
{
    m_calls.append(KCopilotManagerCall{operation, copilotId, arguments});
    if (m_callObserver)
        m_callObserver(m_calls.constLast());
}

// There is one target per copilot and slot name, so a later registration replaces the earlier
// receiver. A target without a slot name is ignored, because there would be nothing to invoke on
// it.
void KCopilotManagerStub::keep(const QString& copilotId, const CopilotCallbackTarget& target)
{
    if (!target.slotName.isEmpty())
        m_targets[copilotId].insert(target.slotName, target);
}

// An unknown copilot or slot name yields a default target, which the senders answer with false.
CopilotCallbackTarget KCopilotManagerStub::target(const QString& copilotId, const QString& slotName) const
{
    return m_targets.value(copilotId).value(slotName);
}

// Calls the slot at once on the calling thread and tells whether it could be invoked. The slot
// name must be the bare method name, and the method must be invokable with a single QVariantMap.
bool KCopilotManagerStub::invoke(const CopilotCallbackTarget& target, const QVariantMap& map)
{
    QObject* receiver = target.receiver.data();
    if (!receiver || target.slotName.isEmpty())
        return false;
    return QMetaObject::invokeMethod(receiver, target.slotName.toLatin1().constData(), Qt::DirectConnection,
                                     Q_ARG(QVariantMap, map));
}

void KCopilotManagerStub::invokeLater(const QString& copilotId, const CopilotCallbackTarget& target,
                                      const QVariantMap& map, int delayMs)
{
    later(copilotId, [target, map]() { invoke(target, map); }, delayMs);
}

void KCopilotManagerStub::later(const QString& copilotId, std::function<void()> answer, int delayMs)
{
    // The guard travels with the answer: a receiver gone by then is not called, and a
    // copilot destroyed by then gets no more answers (the manager forgot it).
    auto guarded = [this, copilotId, answer = std::move(answer)]() {
        if (m_liveNumbers.contains(copilotId))
            answer();
    };
    if (delayMs <= 0) {
        hostapp::postAnswer(this, guarded);
        return;
    }
    // Owed until it has run, as a queued answer is.
    auto pending = std::make_shared<hostapp::KPendingAnswer>();
    QTimer::singleShot(delayMs, this, [pending, guarded]() { guarded(); });
}
