// The host's plug-in manager stand-in, on a manager of its own.

#include <hostapp/kcoreapplication.h>
#include <hostapp/kpluginmanager.h>

#include <gtest/gtest.h>

namespace {

// The names a manager announced.
struct Announcements
{
    explicit Announcements(KPluginManager* manager)
    {
        // The lambda captures this and the connection has no context object, so nothing may be
        // announced once this recorder is gone.
        QObject::connect(manager, &KPluginManager::pluginInstanceObjectRegisted,
                         [this](const QString& name) { names << name; });
    }
    int count() const { return names.size(); }
    QStringList names;
};

TEST(PluginManagerTest, InstanceObjectsAreFoundUnderAnyLetterCaseWhileTheyLive)
{
    KPluginManager manager;
    Announcements announced(&manager);
    auto* object = new QObject;
    manager.registerPluginInstanceObject(QStringLiteral("MardenVox"), object);

    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.names.value(0), QStringLiteral("MardenVox"));
    // Lookup ignores letter case, while the announcement above kept the spelling used at
    // registration.
    for (const QString& name : {QStringLiteral("mardenvox"), QStringLiteral("MARDENVOX"), QStringLiteral("MardenVox")})
        EXPECT_EQ(manager.getPluginInstanceObject(name), object) << name.toStdString();
    EXPECT_EQ(manager.getPluginInstanceObject(QStringLiteral("othervox")), nullptr);

    // Nothing unregisters the object first, so the null below shows that the manager notices the
    // deletion itself.
    delete object;
    EXPECT_EQ(manager.getPluginInstanceObject(QStringLiteral("mardenvox")), nullptr);

    QObject second;
    manager.registerPluginInstanceObject(QStringLiteral("mardenvox"), &second);
    // Registering null under another spelling removes the entry. The count stays at 2: one
    // announcement for each real object, none for the removal.
    manager.registerPluginInstanceObject(QStringLiteral("MARDENVOX"), nullptr);
    EXPECT_EQ(manager.getPluginInstanceObject(QStringLiteral("mardenvox")), nullptr);
    EXPECT_EQ(announced.count(), 2) << "removing announces nothing";
}

TEST(PluginManagerTest, DeferredRegistrationAppearsWhenTheDeferralEnds)
{
    KPluginManager manager;
    Announcements announced(&manager);
    QObject object;
    // The deferral is begun, hit and ended under three different spellings, so it has to be
    // matched without regard to letter case.
    manager.setRegistrationDeferred(QStringLiteral("mardenvox"), true);
    manager.registerPluginInstanceObject(QStringLiteral("Mardenvox"), &object);
    EXPECT_EQ(manager.getPluginInstanceObject(QStringLiteral("mardenvox")), nullptr);
    EXPECT_EQ(announced.count(), 0);

    manager.setRegistrationDeferred(QStringLiteral("MARDENVOX"), false);
    EXPECT_EQ(manager.getPluginInstanceObject(QStringLiteral("mardenvox")), &object);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.names.value(0), QStringLiteral("Mardenvox"));

    // A kept registration whose object died appears as nothing.
    manager.setRegistrationDeferred(QStringLiteral("tulvane"), true);
    auto* gone = new QObject;
    manager.registerPluginInstanceObject(QStringLiteral("tulvane"), gone);
    // The object dies while its registration is still held back. Ending the deferral must neither
    // expose the dead pointer nor announce the name, so the count stays at the 1 from mardenvox.
    delete gone;
    manager.setRegistrationDeferred(QStringLiteral("tulvane"), false);
    EXPECT_EQ(manager.getPluginInstanceObject(QStringLiteral("tulvane")), nullptr);
    EXPECT_EQ(announced.count(), 1);
}

TEST(PluginManagerTest, PluginRecordsCarryProperties)
{
    KPluginManager manager;
    EXPECT_EQ(manager.getPlugin(QStringLiteral("tulvane")), nullptr);
    KPlugin* plugin = manager.addPlugin(QStringLiteral("tulvane"));
    ASSERT_NE(plugin, nullptr);
    // A property that was never set reads as an invalid QVariant, not as an empty text.
    EXPECT_FALSE(plugin->getProp(QStringLiteral("version")).isValid());
    plugin->setProp(QStringLiteral("version"), QStringLiteral("3.2.1"));
    EXPECT_EQ(manager.getPlugin(QStringLiteral("Tulvane")), plugin);
    // Adding a known name in another spelling returns the existing record, so the version set
    // before survives and the list keeps a single entry in its first spelling.
    EXPECT_EQ(manager.addPlugin(QStringLiteral("TULVANE")), plugin);
    EXPECT_EQ(manager.getPlugin(QStringLiteral("tulvane"))->getProp(QStringLiteral("version")).toString(),
              QStringLiteral("3.2.1"));
    EXPECT_EQ(manager.pluginNames(), QStringList{QStringLiteral("tulvane")});
}

TEST(PluginManagerTest, InstalledManagerIsTheInstanceAndIsUninstalledWhenDestroyed)
{
    KCoreApplication* app = KCoreApplication::coreInstance();
    ASSERT_NE(app, nullptr);
    // The application object is shared by the whole process, so its manager is remembered here and
    // put back at the end.
    KPluginManager* previous = app->getPluginMgr();
    {
        KPluginManager installed;
        app->setPluginMgr(&installed);
        EXPECT_EQ(KPluginManager::getInstance(), &installed);
    }
    // The installed manager has just left its scope; the application must now hold null instead of
    // a pointer to a destroyed object.
    EXPECT_EQ(app->getPluginMgr(), nullptr);
    app->setPluginMgr(previous);
}

} // namespace
