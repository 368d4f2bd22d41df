/*
 * Finds or creates the plugin manager and keeps plugin records and instance objects by key.
 * Registering an object first ensures a plugin record, then stores and announces the object or,
 * while that name is deferred, holds it back. Ending the deferral replays the held registration.
 */
#include <hostapp/kpluginmanager.h>

#include <hostapp/kcoreapplication.h>

KPluginManager::KPluginManager(QObject* parent) : QObject(parent) {}

KPluginManager::~KPluginManager()
{
    // Nobody may reach a manager that is gone through the application object.
    KCoreApplication* app = KCoreApplication::coreInstance();
    if (app && app->getPluginMgr() == this)
        app->setPluginMgr(nullptr);
}

KPluginManager* KPluginManager::getInstance()
{
    if (KCoreApplication* app = KCoreApplication::coreInstance()) {
        if (KPluginManager* installed = app->getPluginMgr())
            return installed;
        // The application object owns the manager, and installing it at once lets the next call
        // find it.
        auto* manager = new KPluginManager(app);
        app->setPluginMgr(manager);
        return manager;
    }
    // An application that is not ours has no slot for the manager; keep one beside it.
    static QPointer<KPluginManager> own;
    // Null without any application object; once an application has deleted its manager, a later
    // one gets a new manager.
    if (!own && QCoreApplication::instance())
        own = new KPluginManager(QCoreApplication::instance());
    return own;
}

QObject* KPluginManager::getPluginInstanceObject(const QString& name) const
{
    // A registration that is still held back is not visible here.
    return m_instanceObjects.value(key(name)).data();
}

void KPluginManager::registerPluginInstanceObject(const QString& name, QObject* object)
{
    const QString k = key(name);
    // Null withdraws both the stored object and a held one; the plugin record stays and no signal
    // is sent.
    if (!object) {
        m_instanceObjects.remove(k);
        m_keptRegistrations.remove(k);
        return;
    }
    addPlugin(name);
    if (m_deferred.contains(k)) {
        // Only the latest held registration counts, as it replaces an earlier one under the same
        // key.
        m_keptRegistrations.insert(k, KeptRegistration{name, object});
        return;
    }
    m_instanceObjects.insert(k, object);
    emit pluginInstanceObjectRegisted(name);
}

void KPluginManager::setRegistrationDeferred(const QString& name, bool deferred)
{
    const QString k = key(name);
    if (deferred) {
        m_deferred.insert(k);
        return;
    }
    // The mark must go before the replay, or the registration would be held back again.
    m_deferred.remove(k);
    const KeptRegistration kept = m_keptRegistrations.take(k);
    if (kept.object)
        registerPluginInstanceObject(kept.name, kept.object);
}

bool KPluginManager::isRegistrationDeferred(const QString& name) const
{
    return m_deferred.contains(key(name));
}

KPlugin* KPluginManager::getPlugin(const QString& name) const
{
    const auto it = m_plugins.find(key(name));
    return it == m_plugins.end() ? nullptr : it->second.get();
}

KPlugin* KPluginManager::addPlugin(const QString& name)
{
    // Indexing creates an empty slot for a new key; an existing record keeps the name it was first
    // added with.
    std::unique_ptr<KPlugin>& plugin = m_plugins[key(name)];
    if (!plugin)
        plugin = std::make_unique<KPlugin>(name);
    return plugin.get();
}

QStringList KPluginManager::pluginNames() const
{
    QStringList names;
    for (const auto& entry : m_plugins)
        names << entry.second->name();
    return names;
}
