#include "kscenario.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLibrary>

#include <hostapp/kaccountsdkproxy.h>
#include <hostapp/kcefviewmanager.h>
#include <hostapp/kcopilotmanagerstub.h>
#include <hostapp/kdcinfoc.h>
#include <hostapp/kpluginmanager.h>
#include <hostapp/kprivilegeresource.h>
#include <orvlite/kjsontext.h>

#include "kscenariosupport.h"

using kscenario::app;

KScenario::KScenario() = default;

KScenario::~KScenario()
{
    if (KCoreApplication* a = app()) {
        if (a->getWebviewManager() == m_views.get())
            a->setWebviewManager(nullptr);
        if (a->getAccountSDK() == m_account.get())
            a->setAccountSDK(nullptr);
        if (a->getPrivilegeResource() == m_privilegeResource.get())
            a->setPrivilegeResource(nullptr);
        if (a->getDcInfo() == m_dcInfo.get())
            a->setDcInfo(nullptr);
        if (a->getPluginMgr() == m_pluginManager.get())
            a->setPluginMgr(nullptr);
    }
    m_copilotManager.reset(); // uninstalls itself
    m_views.reset();
}

bool KScenario::load(const QString& file, QString* error)
{
    // A scenario file changes the default host member by member.
    QJsonObject scenario;
    if (!readObject(QStringLiteral(":/tessivane-host/defaultscenario.json"), &scenario, error))
        return false;
    if (!file.isEmpty()) {
        m_folder = QFileInfo(file).absolutePath();
        QJsonObject changes;
        if (!readObject(file, &changes, error))
            return false;
        // Members are replaced whole, not merged in depth: a file holding only "account":
        // {"signed_in": false} also drops the privileges the default account had.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            scenario.insert(it.key(), it.value());
        const QJsonObject service = changes.value(QStringLiteral("copilot_service")).toObject();
        for (const char* key : {"methods", "actions"})
            m_scriptedByFile += service.value(QLatin1String(key)).toObject().keys();
    }
    // One string serves both stages: the check fills it, or it stays empty and apply() runs and
    // may fill it.
    QString misfit = schema().check(scenario);
    if (misfit.isEmpty() && apply(scenario, &misfit))
        return true;
    *error = QStringLiteral("the scenario %1 cannot be loaded: %2")
                 .arg(file.isEmpty() ? QStringLiteral("(built in)") : file, misfit);
    return false;
}

KSchema KScenario::schema()
{
    KSchema::Members members;
    for (KSchema::Members section : {viewsSection(), copilotManagerSection(), energySection(), pluginsSection(),
                                     copilotServiceSection()})
        members.insert(members.end(), section.begin(), section.end());
    return KSchema::object(members);
}

bool KScenario::readObject(const QString& file, QJsonObject* out, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the scenario %1: %2").arg(file, f.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QByteArray text = f.readAll();
    const QJsonDocument doc = orvlite::parseJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Where the reader stopped, as an editor counts: line and column from 1.
        const QByteArray before = text.left(parseError.offset);
        const int line = before.count('\n') + 1;
        const int column = QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size() + 1;
        *error = QStringLiteral("the scenario %1 is no JSON object: line %2, column %3: %4")
                     .arg(file).arg(line).arg(column).arg(parseError.errorString());
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("the scenario %1 is no JSON object").arg(file);
        return false;
    }
    *out = doc.object();
    return true;
}

void KScenario::add(const QString& name, Control control)
{
    m_controls.insert(name, std::move(control));
}

QVariant KScenario::control(const QString& name, const QVariantList& arguments, QString* error)
{
    auto it = m_controls.constFind(name);
    if (it == m_controls.constEnd()) {
        *error = QStringLiteral("no host control \"%1\"").arg(name);
        return QVariant();
    }
    // A control reports failure through *error; its return value alone does not tell, since many
    // succeed with an invalid QVariant.
    return it.value()(arguments, error);
}

bool KScenario::apply(const QJsonObject& scenario, QString* error)
{
    m_scenario = scenario;
    if (!setUpAddonRoot(scenario.value(QStringLiteral("addon_root")), error))
        return false;
    setUpViews();
    setUpCopilotManager(scenario.value(QStringLiteral("copilot_manager")));
    setUpEnergy(scenario);
    setUpPlugins(scenario);
    return setUpCopilotService(scenario.value(QStringLiteral("copilot_service")), error);
}
