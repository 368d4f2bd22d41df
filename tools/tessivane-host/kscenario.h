#pragma once

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class KCefViewManager;
class KCopilotManagerStub;
class KAccountSdkProxy;
class KPrivilegeResource;
class KDcInfoC;
class KPluginManager;
class QLibrary;

// The simulated host: one JSON document configures every stand-in, and pages reach the
// stand-ins' controls through `host` (host.control("name", ...) or host.name(...)).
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
    bool load(const QString& file, QString* error);

    // The view of the page at index: "views"[index], defaults "view_<n>" / "doc_<n>".
    View view(int index) const;
    void createView(const View& view);
    void destroyView(const QString& viewId);

    QVariant control(const QString& name, const QVariantList& arguments, QString* error);
    QStringList controlNames() const { return m_controls.keys(); }

private:
    using Control = std::function<QVariant(const QVariantList& arguments, QString* error)>;
    static bool readObject(const QString& file, QJsonObject* out, QString* error);
    void add(const QString& name, Control control);
    void apply(const QJsonObject& scenario);
    void setUpViews();
    void setUpCopilotManager(const QJsonValue& section);
    void setUpEnergy(const QJsonObject& scenario);
    void setUpPlugins(const QJsonObject& scenario);
    void setUpCopilotService(const QJsonValue& section);

    QJsonObject m_scenario;
    QMap<QString, Control> m_controls;
    std::unique_ptr<KCefViewManager> m_views;
    std::unique_ptr<KCopilotManagerStub> m_copilotManager;
    std::unique_ptr<KAccountSdkProxy> m_account;
    std::unique_ptr<KPrivilegeResource> m_privilegeResource;
    std::unique_ptr<KDcInfoC> m_dcInfo;
    std::unique_ptr<KPluginManager> m_pluginManager;
    std::unique_ptr<QLibrary> m_mardenvox;
};
