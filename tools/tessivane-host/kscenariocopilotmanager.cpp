/*
 * Turns the "copilot_manager" section into a KCopilotManagerStub, installs it and registers the
 * "copilotManager." controls, with which a page steers the manager and reads back the calls it
 * recorded. The section only gives the starting state; several controls change the same settings
 * later. The scenario owns the stub, but the controls watch it through a QPointer, because it may
 * be deleted while they are still registered. With the section set to false there is neither a
 * stub nor a control.
 */
#include "kscenario.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <hostapp/kcopilotmanagerstub.h>

#include "kscenariosupport.h"

using namespace kscenario;

namespace {

// Shared by the scenario file and the setQuestionReplies control. The control's list passes no
// schema, so an entry that is no map, or lacks a member, becomes a part with empty content or a
// delay of 0.
QList<KQuestionReplyPart> replyParts(const QVariantList& list)
{
    QList<KQuestionReplyPart> parts;
    for (const QVariant& v : list) {
        const QVariantMap part = v.toMap();
        parts.append({part.value(QStringLiteral("content")).toString(), part.value(QStringLiteral("delay")).toInt()});
    }
    return parts;
}

// Plain maps, so that a page can read the calls without knowing the C++ struct.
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
    const KSchema map = KSchema::mapOf(KSchema::any());
    const KSchema scene = KSchema::object({{QStringLiteral("type"), KSchema::integer()},
                                           {QStringLiteral("symbol"), KSchema::string()}});
    const KSchema manager = KSchema::object({
        {QStringLiteral("auto_answer"), KSchema::boolean()},
        {QStringLiteral("question_reply_count"), KSchema::integer()},
        {QStringLiteral("question_replies"),
         KSchema::arrayOf(KSchema::object({{QStringLiteral("content"), KSchema::string()},
                                           {QStringLiteral("delay"), KSchema::integer()}}))},
        {QStringLiteral("scene_sign"), map},
        {QStringLiteral("icons"), map},
        {QStringLiteral("actions"), KSchema::mapOf(map)},
        {QStringLiteral("function_support"), map},
        {QStringLiteral("session_type"), KSchema::integer()},
        {QStringLiteral("session_scenes"), KSchema::arrayOf(scene)},
        {QStringLiteral("client_types"), KSchema::arrayOf(KSchema::integer())},
        {QStringLiteral("vanish_after_ms"), KSchema::integer()},
    });
    // Only false or an object fits; true is a misfit, as it would say nothing about the manager
    // wanted.
    return {{QStringLiteral("copilot_manager"), KSchema::either({KSchema::exactly(false), manager})}};
}

void KScenario::setUpCopilotManager(const QJsonValue& section)
{
    // Only an explicit false means no manager. An absent section is no boolean and reads as an
    // empty object, which gives a stub with its own defaults.
    if (section.isBool() && !section.toBool())
        return; // a host without a copilot manager
    const QJsonObject s = section.toObject();
    m_copilotManager = std::make_unique<KCopilotManagerStub>();
    KCopilotManagerStub* m = m_copilotManager.get();
    // The contains() tests here and below keep the stub's own defaults for absent members; reading
    // them regardless would turn a missing flag into false and a missing number into 0.
    if (s.contains(QStringLiteral("auto_answer")))
        m->setAutoAnswer(s.value(QStringLiteral("auto_answer")).toBool());
    if (s.contains(QStringLiteral("question_reply_count")))
        m->setQuestionReplyCount(s.value(QStringLiteral("question_reply_count")).toInt());
    if (s.contains(QStringLiteral("question_replies")))
        m->setQuestionReplies(replyParts(s.value(QStringLiteral("question_replies")).toArray().toVariantList()));
    if (s.contains(QStringLiteral("scene_sign")))
        m->setSceneSign(s.value(QStringLiteral("scene_sign")).toObject().toVariantMap());
    if (s.contains(QStringLiteral("icons")))
        m->setIcons(s.value(QStringLiteral("icons")).toObject().toVariantMap());
    // No test is needed here: without the member the object is empty and the loop does not run.
    const QJsonObject actions = s.value(QStringLiteral("actions")).toObject();
    for (auto it = actions.begin(); it != actions.end(); ++it)
        m->setAction(it.key(), it.value().toObject().toVariantMap());
    if (s.contains(QStringLiteral("function_support")))
        m->setFunctionSupport(s.value(QStringLiteral("function_support")).toObject().toVariantMap());
    if (s.contains(QStringLiteral("session_type")))
        m->setSessionType(s.value(QStringLiteral("session_type")).toInt());
    // A present but empty list is still handed over, which sets no scenes at all, while an absent
    // member leaves the stub's own.
    if (s.contains(QStringLiteral("session_scenes"))) {
        QList<SessionScene> scenes;
        for (const QJsonValue& v : s.value(QStringLiteral("session_scenes")).toArray())
            scenes.append({v.toObject().value(QStringLiteral("type")).toInt(),
                           v.toObject().value(QStringLiteral("symbol")).toString()});
        m->setSessionScenes(scenes);
    }
    if (s.contains(QStringLiteral("client_types"))) {
        QList<int> codes;
        for (const QJsonValue& v : s.value(QStringLiteral("client_types")).toArray())
            codes.append(v.toInt());
        m->setClientTypes(codes);
    }
    // Comes after the settings, so that whoever finds the installed manager finds it fully
    // configured.
    m->install();
    // A host that deletes its copilot manager mid-run (it uninstalls itself as it goes).
    if (s.contains(QStringLiteral("vanish_after_ms")))
        QTimer::singleShot(qMax(0, s.value(QStringLiteral("vanish_after_ms")).toInt()), m, [this] {
            // release() gives up ownership first, so the destructor cannot delete the stub a
            // second time, and copilotManager() returns null from here on. deleteLater() waits for
            // the event loop, so until then the controls still reach the stub. The stub is the
            // timer's context object: if the scenario dies earlier, the stub goes with it and this
            // never runs with a dangling this.
            m_copilotManager.release()->deleteLater();
        });

    // The controls answer an error once the manager is gone.
    const QPointer<KCopilotManagerStub> alive(m);
    // Registers fn under the prefixed name ("calls" becomes "copilotManager.calls") behind a check
    // made at each call, so the functions below may rely on a non-null manager. It tests whether
    // the object exists, not whether it is installed.
    const auto control = [this, alive](const QString& name,
                                       std::function<QVariant(KCopilotManagerStub*, const QVariantList&)> fn) {
        add(QStringLiteral("copilotManager.") + name, [alive, fn](const QVariantList& a, QString* error) {
            if (!alive) {
                *error = QStringLiteral("the copilot manager is gone");
                return QVariant();
            }
            return fn(alive.data(), a);
        });
    };
    // Without an argument the page gets the whole record, with one only what callsOf() selects for
    // that text.
    control(QStringLiteral("calls"), [](KCopilotManagerStub* m, const QVariantList& a) {
        return callList(a.isEmpty() ? m->calls() : m->callsOf(argText(a, 0)));
    });
    control(QStringLiteral("clearCalls"), [](KCopilotManagerStub* m, const QVariantList&) {
        m->clearCalls();
        return QVariant();
    });
    control(QStringLiteral("liveCopilots"), [](KCopilotManagerStub* m, const QVariantList&) { return m->liveCopilots(); });
    // Both results go back: the flag alone would lose the answer, and an empty answer alone would
    // not tell whether the event was sent.
    control(QStringLiteral("sendEvent"), [](KCopilotManagerStub* m, const QVariantList& a) {
        QVariant answer;
        const bool sent = m->sendEvent(argText(a, 0), argText(a, 1), argMap(a, 2), &answer);
        return QVariant(QVariantMap{{QStringLiteral("sent"), sent}, {QStringLiteral("answer"), answer}});
    });
    control(QStringLiteral("changeScene"),
        [](KCopilotManagerStub* m, const QVariantList& a) { return m->changeScene(argText(a, 0), argMap(a, 1)); });
    control(QStringLiteral("changeQuote"),
        [](KCopilotManagerStub* m, const QVariantList& a) { return m->changeQuote(argText(a, 0), argMap(a, 1)); });
    control(QStringLiteral("answerQuestion"),
        [](KCopilotManagerStub* m, const QVariantList& a) { return m->answerQuestion(argText(a, 0), argMap(a, 1)); });
    control(QStringLiteral("answerBubble"),
        [](KCopilotManagerStub* m, const QVariantList& a) { return m->answerBubble(argText(a, 0), argMap(a, 1)); });
    control(QStringLiteral("answerSessMsgHistory"),
        [](KCopilotManagerStub* m, const QVariantList& a) { return m->answerSessMsgHistory(argText(a, 0), argMap(a, 1)); });
    // The second argument is passed on as it came, not through argMap, so an event's payload need
    // not be an object; when it is left out, the payload is an invalid QVariant.
    control(QStringLiteral("dispatchEvent"), [](KCopilotManagerStub* m, const QVariantList& a) {
        m->dispatchEvent(argText(a, 0), a.value(1));
        return QVariant();
    });
    // Called without an argument this switches automatic answers off, since value(0) past the end
    // is an invalid QVariant and reads as false.
    control(QStringLiteral("setAutoAnswer"), [](KCopilotManagerStub* m, const QVariantList& a) {
        m->setAutoAnswer(a.value(0).toBool());
        return QVariant();
    });
    // In the same way, no argument or one that is no number sets the count to 0.
    control(QStringLiteral("setQuestionReplyCount"), [](KCopilotManagerStub* m, const QVariantList& a) {
        m->setQuestionReplyCount(a.value(0).toInt());
        return QVariant();
    });
    // Anything but a list converts to an empty one, so the stub is then given no replies.
    control(QStringLiteral("setQuestionReplies"), [](KCopilotManagerStub* m, const QVariantList& a) {
        m->setQuestionReplies(replyParts(a.value(0).toList()));
        return QVariant();
    });
    control(QStringLiteral("switchOff"), [](KCopilotManagerStub* m, const QVariantList&) {
        m->switchOff();
        return QVariant();
    });
    // Installs the existing stub again. It cannot bring back a manager that vanished: the wrapper
    // answers with the error before this runs.
    control(QStringLiteral("install"), [](KCopilotManagerStub* m, const QVariantList&) {
        m->install();
        return QVariant();
    });
}
