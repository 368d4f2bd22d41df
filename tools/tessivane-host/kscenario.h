#pragma once

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

#include "kscenarioschema.h"

class KCefViewManager;
class KCopilotManagerStub;
class KAccountSdkProxy;
class KPrivilegeResource;
class KDcInfoC;
class KPluginManager;
class QLibrary;

// The simulated host: one JSON document configures every stand-in, and pages reach the
// stand-ins' controls through `host` (host.control("name", ...) or host.name(...)).
// Each stand-in's section lives in a file of its own (kscenario<section>.cpp): the
// top-level members it reads, with their shape, and how it sets its stand-in up.
class KScenario
{
public:
    struct View
    {
        QString viewId;
        QVariant docId; // invalid: the view has no "doc_id"
    };

    KScenario();
    ~KScenario();

    // The default scenario, with the file's top-level members replacing the default's.
    // The whole result is checked against schema() first; a misfit is refused with the
    // JSON path of the offending value.
    bool load(const QString& file, QString* error);
    // The shape of a scenario file: every section's members.
    static KSchema schema();

    // The view of the page at index: "views"[index], defaults "view_<n>" / "doc_<n>".
    View view(int index) const;
    void createView(const View& view);
    void destroyView(const QString& viewId);

    QVariant control(const QString& name, const QVariantList& arguments, QString* error);
    QStringList controlNames() const { return m_controls.keys(); }
    // The copilot manager stand-in; null in a host without one.
    KCopilotManagerStub* copilotManager() const { return m_copilotManager.get(); }
    // The IPC methods and actions the scenario file scripts (not the default scenario's).
    QStringList scriptedByFile() const { return m_scriptedByFile; }
    // A control of the host program's own (trace.lines).
    void addControl(const QString& name, std::function<QVariant(const QVariantList&, QString*)> control)
    {
        add(name, std::move(control));
    }

private:
    using Control = std::function<QVariant(const QVariantList& arguments, QString* error)>;
    static bool readObject(const QString& file, QJsonObject* out, QString* error);
    void add(const QString& name, Control control);
    bool apply(const QJsonObject& scenario, QString* error);

    static KSchema::Members viewsSection();
    static KSchema::Members copilotManagerSection();
    static KSchema::Members energySection();
    static KSchema::Members pluginsSection();
    static KSchema::Members copilotServiceSection();
    void setUpViews();
    void setUpCopilotManager(const QJsonValue& section);
    void setUpEnergy(const QJsonObject& scenario);
    void setUpPlugins(const QJsonObject& scenario);
    // "addon_root": where the host's library registry finds the add-ons, relative to the
    // scenario file's folder; false (with the reason) when it names no folder.
    bool setUpAddonRoot(const QJsonValue& root, QString* error);
    bool setUpCopilotService(const QJsonValue& section, QString* error);

    QJsonObject m_scenario;
    QString m_folder; // the scenario file's, against which its relative paths are read
    QStringList m_scriptedByFile;
    QMap<QString, Control> m_controls;
    std::unique_ptr<KCefViewManager> m_views;
    std::unique_ptr<KCopilotManagerStub> m_copilotManager;
    std::unique_ptr<KAccountSdkProxy> m_account;
    std::unique_ptr<KPrivilegeResource> m_privilegeResource;
    std::unique_ptr<KDcInfoC> m_dcInfo;
    std::unique_ptr<KPluginManager> m_pluginManager;
    std::unique_ptr<QLibrary> m_mardenvox;
};
