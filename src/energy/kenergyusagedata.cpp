/*
 * Lays the energy figures of a State and facts about the running host over a base map for usage
 * reporting. The plug-in version comes from a lookup that is repeated until it yields a text, then
 * answered from a static.
 */
#include "kenergyusagedata.h"

#include <hostapp/kcoreapplication.h>
#include <hostapp/kplugin.h>
#include <hostapp/kpluginmanager.h>
#include <orvlite/kruntime.h>

namespace energyusage {

QString pluginVersion()
{
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    KCoreApplication* app = KCoreApplication::coreInstance();
    // A null at one step is passed on to the next, so a missing application, manager or plug-in
    // just leaves the version empty.
    KPluginManager* manager = app ? app->getPluginMgr() : nullptr;
    KPlugin* plugin = manager ? manager->getPlugin(QStringLiteral("tulvane")) : nullptr;
    if (plugin)
        cached = plugin->getProp(QStringLiteral("version")).toString();
    return cached;
}

QVariantMap usageData(const QVariantMap& base, const QString& showPosition, const energytip::State& state)
{
    QVariantMap map = base;
    map.insert(QStringLiteral("comp"), orvlite::KRuntime::appName());
    map.insert(QStringLiteral("ai_type"), QStringLiteral("AI_assistant"));
    map.insert(QStringLiteral("page_name"), QStringLiteral("ai_energy"));
    map.insert(QStringLiteral("open_position"), showPosition);
    map.insert(QStringLiteral("page_type"), QStringLiteral("bubble"));
    // The figures go in as texts: 400 consumed of 1000 gives "600" here, "1000" as the count and
    // "60%" as the percentage.
    map.insert(QStringLiteral("energy_value"), QString::number(state.remainingEnergy()));
    map.insert(QStringLiteral("energy_value_count"), QString::number(state.m_totalEnergy));
    map.insert(QStringLiteral("energy_value_percent"), state.m_energyRatioText);
    map.insert(QStringLiteral("framework"), orvlite::KRuntime::version());
    map.insert(QStringLiteral("plugin_version "), pluginVersion());
    return map;
}

} // namespace energyusage
