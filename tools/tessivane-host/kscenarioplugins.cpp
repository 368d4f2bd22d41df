#include "kscenario.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <QLibrary>

#include <hostapp/klibraries.h>
#include <hostapp/kplugin.h>
#include <hostapp/kpluginmanager.h>
#include <mardenvox/mardenvox.h>

#include "kscenariosupport.h"

using namespace kscenario;

// "plugins" (the host's plug-ins and their properties) and "mardenvox" (the entry plug-in).
KSchema::Members KScenario::pluginsSection()
{
    // Every answer of the entry plug-in: its request id, whether it is answered, its result
    // and its own value.
    const auto with = [](const char* valueKey) {
        return KSchema::object({{QStringLiteral("requestId"), KSchema::string()},
                                {QStringLiteral("answer"), KSchema::boolean()},
                                {QStringLiteral("result"), KSchema::boolean()},
                                {QString::fromLatin1(valueKey), KSchema::boolean()}});
    };
    const KSchema protocol = with("isAccepted");
    const KSchema entry = KSchema::object({{QStringLiteral("protocol"), protocol},
                                           {QStringLiteral("protocols"), KSchema::mapOf(protocol)},
                                           {QStringLiteral("certification"), with("isCertification")},
                                           {QStringLiteral("widget"), with("isCertificationFinish")},
                                           {QStringLiteral("vanish_after_ms"), KSchema::integer()}});
    return {{QStringLiteral("plugins"), KSchema::mapOf(KSchema::mapOf(KSchema::any()))},
            {QStringLiteral("mardenvox"), entry},
            {QStringLiteral("addon_root"), KSchema::string()}};
}

bool KScenario::setUpAddonRoot(const QJsonValue& root, QString* error)
{
    if (!root.isString())
        return true;
    // Another installation's add-ons (a copilot client library that lacks an export):
    // the module loads them from there as from the program's own folder.
    const QString folder = QDir(m_folder.isEmpty() ? QDir::currentPath() : m_folder).absoluteFilePath(root.toString());
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("addon_root: no folder %1").arg(folder);
        return false;
    }
    if (KLibraries* libraries = KLibraries::getInstance())
        libraries->setAddonRoot(folder);
    return true;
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
    // A plug-in that deletes its instance object mid-run; its library stays loaded.
    const QJsonValue vanish = entry.toObject().value(QStringLiteral("vanish_after_ms"));
    auto release = reinterpret_cast<MardenvoxReleaseInstanceFunc>(library->resolve("MardenvoxReleaseInstance"));
    if (vanish.isDouble() && release && QCoreApplication::instance())
        QTimer::singleShot(qMax(0, vanish.toInt()), QCoreApplication::instance(), [release] { release(); });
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
