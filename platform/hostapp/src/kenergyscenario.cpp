/*
 * Spreads one scenario object over the application name, the runtime version, the account service
 * and the remote configuration service. Parts that the scenario does not contain stay as they
 * were.
 */
#include <hostapp/kenergyscenario.h>

#include <QCoreApplication>

#include <hostapp/kaccountsdkproxy.h>
#include <hostapp/kprivilegeresource.h>
#include <orvlite/kruntime.h>

namespace hostapp {

void loadEnergyScenario(const QJsonObject& scenario, KAccountSdkProxy* account, KPrivilegeResource* resource)
{
    if (scenario.contains(QLatin1String("app_name"))) {
        // One host application: the application object and the runtime give the same name.
        const QString name = scenario.value(QLatin1String("app_name")).toString();
        QCoreApplication::setApplicationName(name);
        orvlite::KRuntime::setAppName(name);
    }
    if (scenario.contains(QLatin1String("version")))
        orvlite::KRuntime::setVersion(scenario.value(QLatin1String("version")).toString());
    // Either service may be null, and its part of the scenario is then skipped without notice.
    if (account && scenario.contains(QLatin1String("account")))
        account->loadScenario(scenario.value(QLatin1String("account")).toObject());
    if (resource && scenario.contains(QLatin1String("qelmin")))
        resource->loadScenario(scenario.value(QLatin1String("qelmin")).toObject());
}

} // namespace hostapp
