#pragma once

#include <QString>
#include <QVariantMap>

#include "kenergytipdecision.h"

namespace energyusage {

// The usage data ("collectInfo") fields over a base map; fields of the same name in the
// base are replaced.
QVariantMap usageData(const QVariantMap& base, const QString& showPosition, const energytip::State& state);

// The "version" of the host plug-in "tulvane"; kept once it was found non-empty, asked
// again while it is empty.
QString pluginVersion();

} // namespace energyusage
