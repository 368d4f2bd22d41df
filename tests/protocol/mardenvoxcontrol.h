#pragma once

#include <QString>
#include <QVariantList>

// The loaded entry plug-in's control functions and records, as tests drive them.
namespace mardenvox {

// Resolves the control functions from the library the host registry loaded; false
// while it is not loaded.
bool attach();
// Replaces the scripted answers; false when the plug-in refused the text.
bool setScenario(const QString& json);
bool registerInstance(const QString& name = QString());
void releaseInstance();
// The questions the current instance object was asked (empty without one).
QVariantList questions();

} // namespace mardenvox
