#include "kscenario.h"

#include <functional>

#include <hostapp/kaccountsdkproxy.h>
#include <hostapp/kdcinfoc.h>
#include <hostapp/kenergyscenario.h>
#include <hostapp/kprivilegeresource.h>

#include "kscenariosupport.h"

using namespace kscenario;

namespace {

KSchema accountSchema()
{
    // An amount may be written as a number or as text, 100 or "100"; "expiry" must be an integer.
    const KSchema amount = KSchema::either({KSchema::number(), KSchema::string()});
    const KSchema privilege = KSchema::object({{QStringLiteral("id"), KSchema::string()},
                                               {QStringLiteral("total"), amount},
                                               {QStringLiteral("consumed"), amount},
                                               {QStringLiteral("expiry"), KSchema::integer()}});
    return KSchema::object({{QStringLiteral("signed_in"), KSchema::boolean()},
                            {QStringLiteral("user_id"), KSchema::string()},
                            {QStringLiteral("privilege_service"), KSchema::boolean()},
                            {QStringLiteral("privileges"), KSchema::mapOf(privilege)}});
}

KSchema qelminSchema()
{
    // A configuration is the remote service's own document: any object, as the module reads it.
    return KSchema::object({{QStringLiteral("status"), KSchema::integer()},
                            {QStringLiteral("configs"), KSchema::arrayOf(KSchema::mapOf(KSchema::any()))}});
}

// A control loading a section: refused, with the section's JSON path, unless it fits the
// same shape as in a scenario file.
std::function<QVariant(const QVariantList&, QString*)>
sectionLoader(const QString& name, const KSchema& schema, std::function<void(const QJsonObject&)> load)
{
    // Everything is captured by value, because the control runs long after this function's
    // arguments are gone.
    return [name, schema, load](const QVariantList& a, QString* error) {
        const QString misfit = schema.check(QJsonValue::fromVariant(a.value(0)), name);
        if (misfit.isEmpty())
            load(argObject(a, 0));
        else
            *error = QStringLiteral("%1 scenario refused: %2").arg(name, misfit);
        return QVariant();
    };
}

} // namespace

// "app_name", "version", "account", "qelmin": what the energy assistant asks the host.
KSchema::Members KScenario::energySection()
{
    // "app_name" and "version" stand at the top level beside the two objects, which is why
    // setUpEnergy takes the whole scenario and not one section.
    return {{QStringLiteral("app_name"), KSchema::string()},
            {QStringLiteral("version"), KSchema::string()},
            {QStringLiteral("account"), accountSchema()},
            {QStringLiteral("qelmin"), qelminSchema()}};
}

void KScenario::setUpEnergy(const QJsonObject& scenario)
{
    m_account = std::make_unique<KAccountSdkProxy>();
    m_privilegeResource = std::make_unique<KPrivilegeResource>();
    m_dcInfo = std::make_unique<KDcInfoC>();
    if (KCoreApplication* a = app()) {
        a->setAccountSDK(m_account.get());
        a->setPrivilegeResource(m_privilegeResource.get());
        a->setDcInfo(m_dcInfo.get());
    }
    hostapp::loadEnergyScenario(scenario, m_account.get(), m_privilegeResource.get());

    // The load controls refill these same objects and do not replace them, so the captured
    // pointers hold for the scenario's whole life.
    KAccountSdkProxy* account = m_account.get();
    KPrivilegeResource* resource = m_privilegeResource.get();
    KDcInfoC* dc = m_dcInfo.get();
    add(QStringLiteral("account.load"), sectionLoader(QStringLiteral("account"), accountSchema(),
                                                      [account](const QJsonObject& s) { account->loadScenario(s); }));
    // Called without an argument this signs the account out, since a missing value reads as false.
    add(QStringLiteral("account.setSignedIn"), [account](const QVariantList& a, QString*) {
        account->setSignedIn(a.value(0).toBool());
        return QVariant();
    });
    add(QStringLiteral("account.notifyPrivilegeChanged"), [account](const QVariantList&, QString*) {
        account->notifyPrivilegeChanged();
        return QVariant();
    });
    add(QStringLiteral("account.upgradeRequests"), [account](const QVariantList&, QString*) {
        // Copied one by one into a QVariantList, the form in which a control hands a list to the
        // page.
        QVariantList out;
        for (const QVariantMap& r : account->upgradeRequests())
            out.append(r);
        return QVariant(out);
    });
    add(QStringLiteral("qelmin.load"), sectionLoader(QStringLiteral("qelmin"), qelminSchema(),
                                                     [resource](const QJsonObject& s) { resource->loadScenario(s); }));
    add(QStringLiteral("qelmin.requests"), [resource](const QVariantList&, QString*) {
        QVariantList out;
        for (const KPrivilegeResource::Request& r : resource->requests())
            out.append(QVariantMap{{QStringLiteral("configId"), r.configId},
                                   {QStringLiteral("position"), r.position},
                                   {QStringLiteral("forceRefresh"), r.forceRefresh},
                                   {QStringLiteral("extra"), r.extra}});
        return QVariant(out);
    });
    add(QStringLiteral("qelmin.clickedInfos"), [resource](const QVariantList&, QString*) {
        QVariantList out;
        for (const QJsonObject& info : resource->clickedInfos())
            out.append(info.toVariantMap());
        return QVariant(out);
    });
    add(QStringLiteral("dcInfo.events"), [dc](const QVariantList& a, QString*) {
        QVariantList out;
        const auto events = a.isEmpty() ? dc->events() : dc->events(argText(a, 0));
        for (const KDcInfoC::GeneralEvent& e : events) {
            // A QVariantMap sorts by key, so a page sees the parameters in the order of their
            // names, whatever order they were recorded in; the events themselves keep the order of
            // the record.
            QVariantMap params;
            for (auto it = e.params.cbegin(); it != e.params.cend(); ++it)
                params.insert(it.key(), it.value());
            out.append(QVariantMap{{QStringLiteral("name"), e.name}, {QStringLiteral("params"), params}});
        }
        return QVariant(out);
    });
}
