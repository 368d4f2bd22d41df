/*
 * Implements the exported control functions around a single instance object. A static object
 * registers it when the library loads and deletes it at unload; the exported functions can do both
 * in between. The scenario is separate state that survives a release of the instance.
 */
#include <mardenvox/mardenvox.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>

#include <orvlite/kjsontext.h>
#include <hostapp/kpluginmanager.h>

#include "kmardenvoxentry.h"

namespace {

const QString kPluginName = QStringLiteral("mardenvox");

QPointer<KMardenvoxEntry>& instanceObject()
{
    static QPointer<KMardenvoxEntry> entry;
    return entry;
}

int registerInstance(const QString& name)
{
    KPluginManager* manager = KPluginManager::getInstance();
    if (!manager)
        return 1;
    QPointer<KMardenvoxEntry>& entry = instanceObject();
    // The QPointer turns null when the object is deleted by anyone, so a new one is made then.
    // Otherwise a second name is registered for the same object.
    if (!entry)
        entry = new KMardenvoxEntry;
    manager->registerPluginInstanceObject(name.isEmpty() ? kPluginName : name, entry);
    return 0;
}

void releaseInstance()
{
    // Does nothing when there is no instance. Deleting clears the QPointer, so a later
    // registration starts with a new object.
    delete instanceObject().data();
}

// Loading the plug-in announces its instance object; unloading (or the process end)
// takes it away again.
struct LoadRegistration
{
    LoadRegistration()
    {
        // The holder must outlive this object, so it is made first.
        instanceObject();
        if (QCoreApplication::instance())
            registerInstance(kPluginName);
    }
    ~LoadRegistration() { releaseInstance(); }
};
// Must stay below kPluginName: statics in one source file are constructed top to bottom, and this
// constructor uses that name.
const LoadRegistration loadRegistration;

} // namespace

extern "C" {

int MardenvoxSetScenario(const char* scenarioJson)
{
    if (!scenarioJson)
        return 1;
    const QJsonDocument document = orvlite::parseJson(QByteArray(scenarioJson));
    if (!document.isObject())
        return 1;
    KMardenvoxScenario::current().set(document.object());
    return 0;
}

int MardenvoxRegisterInstance(const char* name)
{
    // A null name becomes an empty QString, which registerInstance() replaces with the default
    // name.
    return registerInstance(name ? QString::fromUtf8(name) : QString());
}

void MardenvoxReleaseInstance()
{
    releaseInstance();
}
}
