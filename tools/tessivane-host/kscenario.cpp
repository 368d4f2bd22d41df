#include "kscenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QWidget>

#include <cstdio>

#include <hostapp/kaccountsdkproxy.h>
#include <hostapp/kcefviewmanager.h>
#include <hostapp/kcopilotmanagerstub.h>
#include <hostapp/kcoreapplication.h>
#include <hostapp/kdcinfoc.h>
#include <hostapp/kenergyscenario.h>
#include <hostapp/klibraries.h>
#include <hostapp/kplugin.h>
#include <hostapp/kpluginmanager.h>
#include <hostapp/kprivilegeresource.h>
#include <mardenvox/mardenvox.h>
#include <orvlite/kjsontext.h>
#include <sornavel/sornavelcontrol.h>

namespace {

QString argText(const QVariantList& a, int i)
{
    return i < a.size() ? a.at(i).toString() : QString();
}

QVariantMap argMap(const QVariantList& a, int i)
{
    return i < a.size() ? a.at(i).toMap() : QVariantMap();
}

QJsonObject argObject(const QVariantList& a, int i)
{
    return QJsonObject::fromVariantMap(argMap(a, i));
}

QVariantList callList(const QList<KCopilotManagerCall>& calls)
{
    QVariantList out;
    for (const KCopilotManagerCall& c : calls)
        out.append(QVariantMap{{QStringLiteral("operation"), c.operation},
                               {QStringLiteral("copilotId"), c.copilotId},
                               {QStringLiteral("arguments"), c.arguments}});
    return out;
}

KCoreApplication* app()
{
    return KCoreApplication::coreInstance();
}

} // namespace

KScenario::KScenario() = default;

KScenario::~KScenario()
{
    if (KCoreApplication* a = app()) {
        if (a->getWebviewManager() == m_views.get())
            a->setWebviewManager(nullptr);
        if (a->getAccountSDK() == m_account.get())
            a->setAccountSDK(nullptr);
        if (a->getPrivilegeResource() == m_privilegeResource.get())
            a->setPrivilegeResource(nullptr);
        if (a->getDcInfo() == m_dcInfo.get())
            a->setDcInfo(nullptr);
        if (a->getPluginMgr() == m_pluginManager.get())
            a->setPluginMgr(nullptr);
    }
    m_copilotManager.reset(); // uninstalls itself
    m_views.reset();
}

bool KScenario::load(const QString& file, QString* error)
{
    // A scenario file changes the default host member by member.
    QJsonObject scenario;
    if (!readObject(QStringLiteral(":/tessivane-host/defaultscenario.json"), &scenario, error))
        return false;
    if (!file.isEmpty()) {
        QJsonObject changes;
        if (!readObject(file, &changes, error))
            return false;
        for (auto it = changes.begin(); it != changes.end(); ++it)
            scenario.insert(it.key(), it.value());
    }
    apply(scenario);
    return true;
}

bool KScenario::readObject(const QString& file, QJsonObject* out, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the scenario %1: %2").arg(file, f.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = orvlite::parseJson(f.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("the scenario %1 is no JSON object: %2").arg(file, parseError.errorString());
        return false;
    }
    *out = doc.object();
    return true;
}

void KScenario::add(const QString& name, Control control)
{
    m_controls.insert(name, std::move(control));
}

QVariant KScenario::control(const QString& name, const QVariantList& arguments, QString* error)
{
    auto it = m_controls.constFind(name);
    if (it == m_controls.constEnd()) {
        *error = QStringLiteral("no host control \"%1\"").arg(name);
        return QVariant();
    }
    return it.value()(arguments, error);
}

void KScenario::apply(const QJsonObject& scenario)
{
    m_scenario = scenario;
    setUpViews();
    setUpCopilotManager(scenario.value(QStringLiteral("copilot_manager")));
    setUpEnergy(scenario);
    setUpPlugins(scenario);
    setUpCopilotService(scenario.value(QStringLiteral("copilot_service")));
}

KScenario::View KScenario::view(int index) const
{
    const QJsonObject entry = m_scenario.value(QStringLiteral("views")).toArray().at(index).toObject();
    View v;
    v.viewId = entry.value(QStringLiteral("view_id")).toString(QStringLiteral("view_%1").arg(index + 1));
    const QJsonValue doc = entry.value(QStringLiteral("doc_id"));
    if (doc.isUndefined())
        v.docId = QStringLiteral("doc_%1").arg(index + 1);
    else if (!doc.isNull())
        v.docId = doc.toVariant();
    return v;
}

void KScenario::createView(const View& view)
{
    m_views->createWebview(view.viewId, view.docId);
}

void KScenario::destroyView(const QString& viewId)
{
    if (m_views)
        m_views->destroyWebview(viewId);
}

void KScenario::setUpViews()
{
    m_views = std::make_unique<KCefViewManager>();
    if (KCoreApplication* a = app())
        a->setWebviewManager(m_views.get());
    add(QStringLiteral("views.list"), [this](const QVariantList&, QString*) { return m_views->viewIds(); });
    add(QStringLiteral("views.property"), [this](const QVariantList& a, QString*) {
        QWidget* w = m_views->getWebviewWidget(argText(a, 0));
        return w ? w->property(argText(a, 1).toUtf8().constData()) : QVariant();
    });
}

void KScenario::setUpCopilotManager(const QJsonValue& section)
{
    if (section.isBool() && !section.toBool())
        return; // a host without a copilot manager
    const QJsonObject s = section.toObject();
    m_copilotManager = std::make_unique<KCopilotManagerStub>();
    KCopilotManagerStub* m = m_copilotManager.get();
    if (s.contains(QStringLiteral("auto_answer")))
        m->setAutoAnswer(s.value(QStringLiteral("auto_answer")).toBool());
    if (s.contains(QStringLiteral("question_reply_count")))
        m->setQuestionReplyCount(s.value(QStringLiteral("question_reply_count")).toInt());
    if (s.contains(QStringLiteral("scene_sign")))
        m->setSceneSign(s.value(QStringLiteral("scene_sign")).toObject().toVariantMap());
    if (s.contains(QStringLiteral("icons")))
        m->setIcons(s.value(QStringLiteral("icons")).toObject().toVariantMap());
    const QJsonObject actions = s.value(QStringLiteral("actions")).toObject();
    for (auto it = actions.begin(); it != actions.end(); ++it)
        m->setAction(it.key(), it.value().toObject().toVariantMap());
    if (s.contains(QStringLiteral("function_support")))
        m->setFunctionSupport(s.value(QStringLiteral("function_support")).toObject().toVariantMap());
    if (s.contains(QStringLiteral("session_type")))
        m->setSessionType(s.value(QStringLiteral("session_type")).toInt());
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
    m->install();

    const QString p = QStringLiteral("copilotManager.");
    add(p + QStringLiteral("calls"), [m](const QVariantList& a, QString*) {
        return callList(a.isEmpty() ? m->calls() : m->callsOf(argText(a, 0)));
    });
    add(p + QStringLiteral("clearCalls"), [m](const QVariantList&, QString*) {
        m->clearCalls();
        return QVariant();
    });
    add(p + QStringLiteral("liveCopilots"), [m](const QVariantList&, QString*) { return m->liveCopilots(); });
    add(p + QStringLiteral("sendEvent"), [m](const QVariantList& a, QString*) {
        QVariant answer;
        const bool sent = m->sendEvent(argText(a, 0), argText(a, 1), argMap(a, 2), &answer);
        return QVariant(QVariantMap{{QStringLiteral("sent"), sent}, {QStringLiteral("answer"), answer}});
    });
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
        m->dispatchEvent(argText(a, 0), a.value(1));
        return QVariant();
    });
    add(p + QStringLiteral("setAutoAnswer"), [m](const QVariantList& a, QString*) {
        m->setAutoAnswer(a.value(0).toBool());
        return QVariant();
    });
    add(p + QStringLiteral("setQuestionReplyCount"), [m](const QVariantList& a, QString*) {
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

void KScenario::setUpEnergy(const QJsonObject& scenario)
{
    m_account = std::make_unique<KAccountSdkProxy>();
    m_privilegeResource = std::make_unique<KPrivilegeResource>();
    m_dcInfo = std::make_unique<KDcInfoC>();
    if (KCoreApplication* a = app()) {
        a->setAccountSDK(m_account.get());
        a->setPrivilegeResource(m_privilegeResource.get());
        a->setDcInfo(m_dcInfo.get());
    }
    hostapp::loadEnergyScenario(scenario, m_account.get(), m_privilegeResource.get());

    KAccountSdkProxy* account = m_account.get();
    KPrivilegeResource* resource = m_privilegeResource.get();
    KDcInfoC* dc = m_dcInfo.get();
    add(QStringLiteral("account.load"), [account](const QVariantList& a, QString*) {
        account->loadScenario(argObject(a, 0));
        return QVariant();
    });
    add(QStringLiteral("account.setSignedIn"), [account](const QVariantList& a, QString*) {
        account->setSignedIn(a.value(0).toBool());
        return QVariant();
    });
    add(QStringLiteral("account.notifyPrivilegeChanged"), [account](const QVariantList&, QString*) {
        account->notifyPrivilegeChanged();
        return QVariant();
    });
    add(QStringLiteral("account.upgradeRequests"), [account](const QVariantList&, QString*) {
        QVariantList out;
        for (const QVariantMap& r : account->upgradeRequests())
            out.append(r);
        return QVariant(out);
    });
    add(QStringLiteral("qelmin.load"), [resource](const QVariantList& a, QString*) {
        resource->loadScenario(argObject(a, 0));
        return QVariant();
    });
    add(QStringLiteral("qelmin.requests"), [resource](const QVariantList&, QString*) {
        QVariantList out;
        for (const KPrivilegeResource::Request& r : resource->requests())
            out.append(QVariantMap{{QStringLiteral("configId"), r.configId},
                                   {QStringLiteral("position"), r.position},
                                   {QStringLiteral("forceRefresh"), r.forceRefresh},
                                   {QStringLiteral("extra"), r.extra}});
        return QVariant(out);
    });
    add(QStringLiteral("qelmin.clickedInfos"), [resource](const QVariantList&, QString*) {
        QVariantList out;
        for (const QJsonObject& info : resource->clickedInfos())
            out.append(info.toVariantMap());
        return QVariant(out);
    });
    add(QStringLiteral("dcInfo.events"), [dc](const QVariantList& a, QString*) {
        QVariantList out;
        const auto events = a.isEmpty() ? dc->events() : dc->events(argText(a, 0));
        for (const KDcInfoC::GeneralEvent& e : events) {
            QVariantMap params;
            for (auto it = e.params.cbegin(); it != e.params.cend(); ++it)
                params.insert(it.key(), it.value());
            out.append(QVariantMap{{QStringLiteral("name"), e.name}, {QStringLiteral("params"), params}});
        }
        return QVariant(out);
    });
}

void KScenario::setUpPlugins(const QJsonObject& scenario)
{
    m_pluginManager = std::make_unique<KPluginManager>();
    if (KCoreApplication* a = app())
        a->setPluginMgr(m_pluginManager.get());
    const QJsonObject plugins = scenario.value(QStringLiteral("plugins")).toObject();
    for (auto it = plugins.begin(); it != plugins.end(); ++it) {
        KPlugin* plugin = m_pluginManager->addPlugin(it.key());
        const QJsonObject props = it.value().toObject();
        for (auto p = props.begin(); p != props.end(); ++p)
            plugin->setProp(p.key(), p.value().toVariant());
    }

    // The entry plug-in is loaded the way the module loads it, so its scenario holds from
    // the first question on.
    const QJsonValue entry = scenario.value(QStringLiteral("mardenvox"));
    if (!entry.isObject())
        return;
    KLibraries* libraries = KLibraries::getInstance();
    const QString name = QStringLiteral("mardenvox");
    if (!libraries || !libraries->loadPluginByDllName(name, name, QStringLiteral("./addons/%1").arg(name)))
        return;
    QLibrary* library = libraries->item(name);
    auto setScenario = library ? reinterpret_cast<MardenvoxSetScenarioFunc>(library->resolve("MardenvoxSetScenario"))
                               : nullptr;
    if (!setScenario)
        return;
    setScenario(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact).constData());
    KPluginManager* manager = m_pluginManager.get();
    add(QStringLiteral("plugin.setScenario"), [setScenario](const QVariantList& a, QString* error) {
        if (setScenario(QJsonDocument(argObject(a, 0)).toJson(QJsonDocument::Compact).constData()) != 0)
            *error = QStringLiteral("the plug-in refused the scenario");
        return QVariant();
    });
    add(QStringLiteral("plugin.questions"), [manager, name](const QVariantList&, QString*) {
        QObject* instance = manager->getPluginInstanceObject(name);
        return instance ? instance->property("questions") : QVariant();
    });
}

namespace {

QString channelName(sornavel::ChannelKind kind)
{
    switch (kind) {
    case sornavel::ChannelKind::Session:
        return QStringLiteral("session");
    case sornavel::ChannelKind::Request:
        return QStringLiteral("request");
    case sornavel::ChannelKind::MsgHistory:
        return QStringLiteral("msg_history");
    case sornavel::ChannelKind::InstructionCenter:
        return QStringLiteral("instruction_center");
    }
    return QString();
}

} // namespace

void KScenario::setUpCopilotService(const QJsonValue& section)
{
    sornavel::Service& service = sornavel::Service::instance();
    if (section.isObject()) {
        QString error;
        if (!service.loadScenario(section.toObject(), &error))
            std::fprintf(stderr, "tessivane-host: copilot_service: %s\n", qPrintable(error));
    }
    add(QStringLiteral("copilotService.load"), [&service](const QVariantList& a, QString* error) {
        QString why;
        if (!service.loadScenario(argObject(a, 0), &why))
            *error = QStringLiteral("copilot service scenario refused: %1").arg(why);
        return QVariant();
    });
    add(QStringLiteral("copilotService.reset"), [&service](const QVariantList&, QString*) {
        service.resetScenario();
        return QVariant();
    });
    add(QStringLiteral("copilotService.requests"), [&service](const QVariantList& a, QString*) {
        QVariantList out;
        const auto requests = a.isEmpty() ? service.requests() : service.requests(argText(a, 0));
        for (const sornavel::ReceivedRequest& r : requests)
            out.append(QVariantMap{{QStringLiteral("taskId"), r.taskId},
                                   {QStringLiteral("channel"), channelName(r.channel)},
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
}
