#include "kscenario.h"

#include <QJsonArray>

#include <hostapp/kcopilotmanagerstub.h>

#include "kscenariosupport.h"

using namespace kscenario;

namespace {

// Turns the recorded calls into plain maps and lists that a page script can read, in the order in
// which they are given.
QVariantList callList(const QList<KCopilotManagerCall>& calls)
{
    QVariantList out;
    for (const KCopilotManagerCall& c : calls)
        out.append(QVariantMap{{QStringLiteral("operation"), c.operation},
                               {QStringLiteral("copilotId"), c.copilotId},
                               {QStringLiteral("arguments"), c.arguments}});
    return out;
}

} // namespace

// "copilot_manager": the host's copilot manager, or false for a host without one.
KSchema::Members KScenario::copilotManagerSection()
{
    // Free-form map: keys and values are up to the scenario. "actions" goes one level deeper, with
    // such a map for each action name.
    const KSchema map = KSchema::mapOf(KSchema::any());
    const KSchema scene = KSchema::object({{QStringLiteral("type"), KSchema::integer()},
                                           {QStringLiteral("symbol"), KSchema::string()}});
    const KSchema manager = KSchema::object({
        {QStringLiteral("auto_answer"), KSchema::boolean()},
        {QStringLiteral("question_reply_count"), KSchema::integer()},
        {QStringLiteral("scene_sign"), map},
        {QStringLiteral("icons"), map},
        {QStringLiteral("actions"), KSchema::mapOf(map)},
        {QStringLiteral("function_support"), map},
        {QStringLiteral("session_type"), KSchema::integer()},
        {QStringLiteral("session_scenes"), KSchema::arrayOf(scene)},
        {QStringLiteral("client_types"), KSchema::arrayOf(KSchema::integer())},
    });
    // The value true fits neither choice and is refused; leaving a manager out is written as
    // false.
    return {{QStringLiteral("copilot_manager"), KSchema::either({KSchema::exactly(false), manager})}};
}

void KScenario::setUpCopilotManager(const QJsonValue& section)
{
    // Only an explicit false ends here. An absent section reads as an empty object below, so the
    // stub is still installed, with its own defaults. After false, asking for
    // "copilotManager.calls" is answered as an unknown control.
    if (section.isBool() && !section.toBool())
        return; // a host without a copilot manager
    const QJsonObject s = section.toObject();
    m_copilotManager = std::make_unique<KCopilotManagerStub>();
    KCopilotManagerStub* m = m_copilotManager.get();
    // The contains() tests here and below keep the stub's own defaults: an absent member would
    // read as false, 0 or empty and overwrite them.
    if (s.contains(QStringLiteral("auto_answer")))
        m->setAutoAnswer(s.value(QStringLiteral("auto_answer")).toBool());
    if (s.contains(QStringLiteral("question_reply_count")))
        m->setQuestionReplyCount(s.value(QStringLiteral("question_reply_count")).toInt());
    if (s.contains(QStringLiteral("scene_sign")))
        m->setSceneSign(s.value(QStringLiteral("scene_sign")).toObject().toVariantMap());
    if (s.contains(QStringLiteral("icons")))
        m->setIcons(s.value(QStringLiteral("icons")).toObject().toVariantMap());
    // No test is needed, since an absent member gives an empty object and the loop does not run.
    // {"open": {"a": 1}} becomes one setAction() call with "open" and the map {a: 1}.
    const QJsonObject actions = s.value(QStringLiteral("actions")).toObject();
    for (auto it = actions.begin(); it != actions.end(); ++it)
        m->setAction(it.key(), it.value().toObject().toVariantMap());
    if (s.contains(QStringLiteral("function_support")))
        m->setFunctionSupport(s.value(QStringLiteral("function_support")).toObject().toVariantMap());
    if (s.contains(QStringLiteral("session_type")))
        m->setSessionType(s.value(QStringLiteral("session_type")).toInt());
    // An empty array is passed on and sets an empty list, which differs from leaving the member
    // out.
    if (s.contains(QStringLiteral("session_scenes"))) {
        QList<SessionScene> scenes;
        // A scene without a type gets 0, and one without a symbol gets an empty string.
        for (const QJsonValue& v : s.value(QStringLiteral("session_scenes")).toArray())
            scenes.append({v.toObject().value(QStringLiteral("type")).toInt(),
                           v.toObject().value(QStringLiteral("symbol")).toString()});
        m->setSessionScenes(scenes);
    }
    if (s.contains(QStringLiteral("client_types"))) {
        QList<int> codes;
        // The codes keep the order of the array, and duplicates are passed on as they are.
        for (const QJsonValue& v : s.value(QStringLiteral("client_types")).toArray())
            codes.append(v.toInt());
        m->setClientTypes(codes);
    }
    // Installed after the settings, so that nobody finds the stub half configured.
    m->install();

    const QString p = QStringLiteral("copilotManager.");
    // Without arguments the whole record comes back; the first argument narrows it through
    // callsOf().
    add(p + QStringLiteral("calls"), [m](const QVariantList& a, QString*) {
        return callList(a.isEmpty() ? m->calls() : m->callsOf(argText(a, 0)));
    });
    add(p + QStringLiteral("clearCalls"), [m](const QVariantList&, QString*) {
        m->clearCalls();
        return QVariant();
    });
    add(p + QStringLiteral("liveCopilots"), [m](const QVariantList&, QString*) { return m->liveCopilots(); });
    // There are two results, so they travel in one map: whether the event was sent, and the
    // answer, which stays invalid if sendEvent() does not fill it.
    add(p + QStringLiteral("sendEvent"), [m](const QVariantList& a, QString*) {
        QVariant answer;
        const bool sent = m->sendEvent(argText(a, 0), argText(a, 1), argMap(a, 2), &answer);
        return QVariant(QVariantMap{{QStringLiteral("sent"), sent}, {QStringLiteral("answer"), answer}});
    });
    // This control and the four answering or changing ones after it take a text first and a map
    // second, and hand the stub's own result back to the page.
    add(p + QStringLiteral("changeScene"),
        [m](const QVariantList& a, QString*) { return m->changeScene(argText(a, 0), argMap(a, 1)); });
    add(p + QStringLiteral("changeQuote"),
        [m](const QVariantList& a, QString*) { return m->changeQuote(argText(a, 0), argMap(a, 1)); });
    add(p + QStringLiteral("answerQuestion"),
        [m](const QVariantList& a, QString*) { return m->answerQuestion(argText(a, 0), argMap(a, 1)); });
    add(p + QStringLiteral("answerBubble"),
        [m](const QVariantList& a, QString*) { return m->answerBubble(argText(a, 0), argMap(a, 1)); });
    add(p + QStringLiteral("answerSessMsgHistory"),
        [m](const QVariantList& a, QString*) { return m->answerSessMsgHistory(argText(a, 0), argMap(a, 1)); });
    add(p + QStringLiteral("dispatchEvent"), [m](const QVariantList& a, QString*) {
        // The second argument is passed on as it came, not turned into a map; value(1) gives an
        // invalid variant when it is absent.
        m->dispatchEvent(argText(a, 0), a.value(1));
        return QVariant();
    });
    add(p + QStringLiteral("setAutoAnswer"), [m](const QVariantList& a, QString*) {
        // Called without an argument, this switches automatic answers off, because an invalid
        // variant reads as false.
        m->setAutoAnswer(a.value(0).toBool());
        return QVariant();
    });
    add(p + QStringLiteral("setQuestionReplyCount"), [m](const QVariantList& a, QString*) {
        // In the same way a missing argument, or one that is no number, sets the count to 0.
        m->setQuestionReplyCount(a.value(0).toInt());
        return QVariant();
    });
    add(p + QStringLiteral("switchOff"), [m](const QVariantList&, QString*) {
        m->switchOff();
        return QVariant();
    });
    add(p + QStringLiteral("install"), [m](const QVariantList&, QString*) {
        m->install();
        return QVariant();
    });
}
