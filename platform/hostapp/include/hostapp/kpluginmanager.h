#pragma once

#include <map>
#include <memory>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "hostapp_global.h"
#include "kplugin.h"

// The host's plug-in manager: the plug-ins it knows (with their properties) and the
// instance objects that loaded plug-ins register. Plug-in names ignore letter case.
class HOSTAPP_API KPluginManager : public QObject
{
    Q_OBJECT
public:
    explicit KPluginManager(QObject* parent = nullptr);
    ~KPluginManager() override;

    // The manager installed on the application object (KCoreApplication::getPluginMgr);
    // when none is installed, one is made now as the application's child and installed.
    // Null without an application object.
    static KPluginManager* getInstance();

    // The live instance object registered for the plug-in, or null.
    QObject* getPluginInstanceObject(const QString& name) const;

    // Records the plug-in's instance object (replacing an earlier one) and announces it
    // with pluginInstanceObjectRegisted(name as given). While registrations of the name
    // are deferred, the object is only kept and announced when the deferral ends.
    // A null object removes the registration without an announcement.
    void registerPluginInstanceObject(const QString& name, QObject* object);

    // Lets the host make a plug-in's registration late: set before the plug-in loads,
    // cleared when the host wants the object to appear (a kept registration happens then).
    void setRegistrationDeferred(const QString& name, bool deferred);
    bool isRegistrationDeferred(const QString& name) const;

    // The plug-in's record, or null when the host does not know the plug-in.
    KPlugin* getPlugin(const QString& name) const;
    // The plug-in's record, made when missing.
    KPlugin* addPlugin(const QString& name);
    QStringList pluginNames() const;

signals:
    void pluginInstanceObjectRegisted(const QString& name);

private:
    static QString key(const QString& name) { return name.toCaseFolded(); }

    QHash<QString, QPointer<QObject>> m_instanceObjects;
    struct KeptRegistration
    {
        QString name;
        QPointer<QObject> object;
    };
    QHash<QString, KeptRegistration> m_keptRegistrations;
    QSet<QString> m_deferred;
    std::map<QString, std::unique_ptr<KPlugin>> m_plugins;
};
