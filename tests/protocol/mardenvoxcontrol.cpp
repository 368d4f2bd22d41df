/*
 * Resolves three exported C functions from the plug-in library held in the host's library registry
 * and wraps them in Qt types. The wrappers for the scenario and the instance go through attach()
 * first, so callers need no separate attach step, and the resolved pointers are shared in one
 * function-local static. questions() takes another path: it asks the plug-in manager for the
 * current instance object and reads one of its properties.
 */
#include "mardenvoxcontrol.h"

#include <QLibrary>

#include <hostapp/klibraries.h>
#include <hostapp/kpluginmanager.h>
#include <mardenvox/mardenvox.h>

namespace mardenvox {
namespace {

struct Functions
{
    MardenvoxSetScenarioFunc setScenario = nullptr;
    MardenvoxRegisterInstanceFunc registerInstance = nullptr;
    MardenvoxReleaseInstanceFunc releaseInstance = nullptr;
};

Functions& functions()
{
    static Functions resolved;
    return resolved;
}

} // namespace

bool attach()
{
    Functions& f = functions();
    if (f.setScenario)
        return true;
    KLibraries* libraries = KLibraries::getInstance();
    QLibrary* library = libraries ? libraries->item(QStringLiteral("mardenvox")) : nullptr;
    if (!library)
        return false;
    f.setScenario = reinterpret_cast<MardenvoxSetScenarioFunc>(library->resolve("MardenvoxSetScenario"));
    f.registerInstance = reinterpret_cast<MardenvoxRegisterInstanceFunc>(library->resolve("MardenvoxRegisterInstance"));
    f.releaseInstance = reinterpret_cast<MardenvoxReleaseInstanceFunc>(library->resolve("MardenvoxReleaseInstance"));
    return f.setScenario && f.registerInstance && f.releaseInstance;
}

bool setScenario(const QString& json)
{
    return attach() && functions().setScenario(json.toUtf8().constData()) == 0;
}

bool registerInstance(const QString& name)
{
    // The named array keeps the bytes alive for the whole call; an empty name goes over as a null
    // pointer.
    const QByteArray utf8 = name.toUtf8();
    return attach() && functions().registerInstance(name.isEmpty() ? nullptr : utf8.constData()) == 0;
}

void releaseInstance()
{
    if (attach())
        functions().releaseInstance();
}

QVariantList questions()
{
    KPluginManager* manager = KPluginManager::getInstance();
    QObject* entry = manager ? manager->getPluginInstanceObject(QStringLiteral("mardenvox")) : nullptr;
    return entry ? entry->property("questions").toList() : QVariantList();
}

} // namespace mardenvox
