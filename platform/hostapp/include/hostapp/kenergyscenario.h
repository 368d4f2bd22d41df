#pragma once

#include <QJsonObject>

#include "hostapp_global.h"

class KAccountSdkProxy;
class KPrivilegeResource;

namespace hostapp {

// Applies the account and energy section of a scenario:
// {"app_name": text, "version": text, "account": {...}, "qelmin": {...}}
// ("account" as KAccountSdkProxy::loadScenario, "qelmin" as
// KPrivilegeResource::loadScenario). "app_name" names the application object and the
// runtime alike. Missing members change nothing; a null service skips its member.
HOSTAPP_API void loadEnergyScenario(const QJsonObject& scenario, KAccountSdkProxy* account,
                                    KPrivilegeResource* resource);

} // namespace hostapp
