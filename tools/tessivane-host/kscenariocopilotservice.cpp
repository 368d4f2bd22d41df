/*
 * Feeds the scripted answers of the "copilot_service" section to the one sornavel::Service
 * instance and registers the "copilotService." controls that reload, reset and inspect it. Method
 * names are checked here against the IPC method table, while the service checks the content it is
 * given. Actions of the generic calls are written apart from the methods but folded into them
 * before the service sees the section, so names must be checked before that step. The scenario
 * does not own the service, and its destructor does not reset it.
 */
#include "kscenario.h"

#include <sornavel/sornavelcontrol.h>

#include "ipcapi/kipcmethodtable.h"

#include "kscenariosupport.h"

using namespace kscenario;

namespace {

// The IPC methods the module's page methods send by name.
QStringList knownIpcMethods()
{
    QStringList names;
    // Rows without an ipcMethod belong to the generic calls, whose name comes from the page, so
    // they offer nothing to check against. Rows may share an IPC method, so each name is listed
    // once.
    for (const ipcmethods::Row& row : ipcmethods::kRows) {
        if (row.ipcMethod && !names.contains(QLatin1String(row.ipcMethod)))
            names.append(QLatin1String(row.ipcMethod));
    }
    return names;
}

// Names of scripted methods: those a named page method sends (a typo would never be asked
// for); what the generic calls send is the page's action, scripted apart.
KSchema scriptedNames(const KSchema& value = KSchema::any())
{
    // With the default value schema only the names are judged, which is what copilotService.load
    // needs; the scenario file's schema passes the shape of the answers as well.
    return KSchema::mapOf(value).namedFrom(knownIpcMethods(),
                                           QStringLiteral("the generic calls' actions go under copilot_service.actions"));
}

// The service's own scenario: the actions of the generic calls are methods to it.
QJsonObject serviceScenario(const QJsonObject& section)
{
    // For example {"methods": {"a": [1]}, "actions": {"b": [2]}} becomes {"methods": {"a": [1],
    // "b": [2]}}, and "actions" is gone. Where both use one name, the action's answers replace the
    // method's. The section itself is left as it was, since take() works on the copy.
    QJsonObject out = section;
    QJsonObject methods = out.value(QStringLiteral("methods")).toObject();
    const QJsonObject actions = out.take(QStringLiteral("actions")).toObject();
    for (auto it = actions.begin(); it != actions.end(); ++it)
        methods.insert(it.key(), it.value());
    // A section with neither member gets no "methods" added, while one that names an empty
    // "methods" keeps it, so the service sees the difference between not given and given empty.
    if (!methods.isEmpty() || section.contains(QStringLiteral("methods")))
        out.insert(QStringLiteral("methods"), methods);
    return out;
}

} // namespace

// "copilot_service": the copilot client library's scripted answers.
KSchema::Members KScenario::copilotServiceSection()
{
    // The data may be an object, a list, a text or null; a bare number or boolean is a misfit.
    const KSchema answer = KSchema::object({{QStringLiteral("delay"), KSchema::number()},
                                            {QStringLiteral("data"), KSchema::either({KSchema::mapOf(KSchema::any()),
                                                                                      KSchema::arrayOf(KSchema::any()),
                                                                                      KSchema::string(), KSchema::null()})},
                                            {QStringLiteral("error_code"), KSchema::string()},
                                            {QStringLiteral("error_message"), KSchema::string()},
                                            {QStringLiteral("msg_finished"), KSchema::boolean()}})
                               .open(); // other entries reach the answer unchanged
    // Faults the service commits on command: per method, and factories that answer null.
    std::vector<KSchema> kinds;
    // Each accepted word becomes a schema of its own, so a misspelt fault is refused at load
    // instead of never striking.
    for (const char* kind : {"silent", "error", "double", "reorder", "unknown_task", "after_destroy"})
        kinds.push_back(KSchema::exactly(QString::fromLatin1(kind)));
    std::vector<KSchema> channels;
    for (const char* channel : {"session", "request", "msg_history", "instruction_center"})
        channels.push_back(KSchema::exactly(QString::fromLatin1(channel)));
    const KSchema fault = KSchema::object({{QStringLiteral("fault"), KSchema::either(kinds)},
                                           {QStringLiteral("after"), KSchema::integer()},
                                           {QStringLiteral("every"), KSchema::integer()},
                                           {QStringLiteral("error_code"), KSchema::string()},
                                           {QStringLiteral("error_message"), KSchema::string()}});
    // The names under the faults' "methods" are not held to the table, so a fault may be given for
    // a generic call's action too.
    const KSchema faults = KSchema::object({{QStringLiteral("methods"), KSchema::mapOf(fault)},
                                            {QStringLiteral("null_channels"),
                                             KSchema::arrayOf(KSchema::either(channels))}});
    // A method or an action takes a list of answers, even when there is only one.
    const KSchema answers = KSchema::arrayOf(answer);
    const KSchema methods = scriptedNames(answers);
    const KSchema service = KSchema::object({{QStringLiteral("methods"), methods},
                                             {QStringLiteral("actions"), KSchema::mapOf(answers)},
                                             {QStringLiteral("common_config"), KSchema::mapOf(KSchema::any())},
                                             {QStringLiteral("scene_config"), KSchema::mapOf(KSchema::any())},
                                             {QStringLiteral("faults"), faults}});
    return {{QStringLiteral("copilot_service"), service}};
}

bool KScenario::setUpCopilotService(const QJsonValue& section, QString* error)
{
    sornavel::Service& service = sornavel::Service::instance();
    QString why;
    // An absent section loads nothing and leaves the service as it is. A section that fitted the
    // schema can still be refused by the service, whose reason goes back to load(); no control has
    // been registered by then.
    if (section.isObject() && !service.loadScenario(serviceScenario(section.toObject()), &why)) {
        *error = QStringLiteral("copilot_service: %1").arg(why);
        return false;
    }
    // The lambdas hold a reference to the single instance, not to the scenario, and so rely on the
    // service outliving the controls.
    add(QStringLiteral("copilotService.load"), [&service](const QVariantList& a, QString* error) {
        // The names are the host's to check (the service would take a typo); the rest the
        // service checks itself.
        const QJsonObject section = argObject(a, 0);
        QString why;
        // Checked on the section as the page gave it. After serviceScenario() the actions would
        // stand among the methods and be refused as unknown names. The page's actions themselves
        // are not checked by name, since a page may send any.
        if (section.contains(QStringLiteral("methods")))
            why = scriptedNames().check(section.value(QStringLiteral("methods")), QStringLiteral("copilot_service.methods"));
        // The service is asked only when the names passed, so a typo leaves its present scenario
        // untouched. Its own refusal lands in the same string and reaches the page with the same
        // prefix.
        if (why.isEmpty())
            service.loadScenario(serviceScenario(section), &why);
        if (!why.isEmpty())
            *error = QStringLiteral("copilot service scenario refused: %1").arg(why);
        return QVariant();
    });
    add(QStringLiteral("copilotService.reset"), [&service](const QVariantList&, QString*) {
        service.resetScenario();
        return QVariant();
    });
    // With an argument only the requests the service finds for that text are returned. The channel
    // is turned into its name, so a page can compare it with a word.
    add(QStringLiteral("copilotService.requests"), [&service](const QVariantList& a, QString*) {
        QVariantList out;
        const auto requests = a.isEmpty() ? service.requests() : service.requests(argText(a, 0));
        for (const sornavel::ReceivedRequest& r : requests)
            out.append(QVariantMap{{QStringLiteral("taskId"), r.taskId},
                                   {QStringLiteral("channel"), kscenario::channelName(r.channel)},
                                   {QStringLiteral("member"), r.member},
                                   {QStringLiteral("method"), r.method},
                                   {QStringLiteral("params"), r.params},
                                   {QStringLiteral("hasReceiver"), r.hasReceiver},
                                   {QStringLiteral("slot"), r.slot}});
        return QVariant(out);
    });
    add(QStringLiteral("copilotService.clearRequests"), [&service](const QVariantList&, QString*) {
        service.clearRequests();
        return QVariant();
    });
    add(QStringLiteral("copilotService.liveChannels"),
        [&service](const QVariantList&, QString*) { return QVariant(service.liveChannels()); });
    // What each page method sends (ipcMethod null: the action the page gives).
    add(QStringLiteral("copilotService.ipcMethods"), [](const QVariantList&, QString*) {
        QVariantList out;
        // A missing ipcMethod is passed as an explicit null, which keeps the key in the map with a
        // value that tells the generic calls apart, and no string is built from a null pointer.
        for (const ipcmethods::Row& row : ipcmethods::kRows)
            out.append(QVariantMap{{QStringLiteral("family"), QLatin1String(row.family)},
                                   {QStringLiteral("method"), QLatin1String(row.method)},
                                   {QStringLiteral("ipcMethod"), row.ipcMethod ? QVariant(QLatin1String(row.ipcMethod))
                                                                              : QVariant::fromValue(nullptr)},
                                   {QStringLiteral("channel"), QLatin1String(row.channel)}});
        return QVariant(out);
    });
    // Reached with or without a section: the controls exist either way, so a page can script the
    // service itself.
    return true;
}
