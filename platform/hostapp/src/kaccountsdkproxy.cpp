/*
 * Holds one account and shows it to callers only while the signed-in flag is set. A scenario sets
 * the flag, the user id and the account's privilege records, while upgrade requests are merely
 * recorded.
 */
#include <hostapp/kaccountsdkproxy.h>

KAccountSdkProxy::KAccountSdkProxy(QObject* parent) : QObject(parent)
{
    // Registering the type by name lets queued connections carry the lists of the change signal.
    qRegisterMetaType<KPrivilegeChangeList>("KPrivilegeChangeList");
}

KAccountSdkProxy::~KAccountSdkProxy() = default;

IAccount* KAccountSdkProxy::getAccount(const QString& id)
{
    if (!m_signedIn)
        return nullptr;
    // An empty id means whoever is signed in; any other id must equal the account's user id.
    if (!id.isEmpty() && id != m_account.userId())
        return nullptr;
    return &m_account;
}

void KAccountSdkProxy::upgradeMember(const QVariantMap& parameters)
{
    m_upgradeRequests.append(parameters);
}

QString KAccountSdkProxy::currentUserId() const
{
    return m_signedIn ? m_account.userId() : QString();
}

void KAccountSdkProxy::loadScenario(const QJsonObject& scenario)
{
    // Keys that are absent leave the current state alone, so a scenario may be partial.
    if (scenario.contains(QLatin1String("signed_in")))
        m_signedIn = scenario.value(QLatin1String("signed_in")).toBool();
    if (scenario.contains(QLatin1String("user_id")))
        m_account.setUserId(scenario.value(QLatin1String("user_id")).toString());
    if (scenario.contains(QLatin1String("privilege_service")))
        m_account.setPrivilegeServiceAvailable(scenario.value(QLatin1String("privilege_service")).toBool());
    if (scenario.contains(QLatin1String("privileges")))
        m_account.service()->loadScenario(scenario.value(QLatin1String("privileges")).toObject());
}

void KAccountSdkProxy::notifyPrivilegeChanged(const KPrivilegeChangeList& changed, const KPrivilegeChangeList& removed)
{
    // Emits only: the stored privilege records are not updated from these lists.
    emit privilegeInfoChangedWithDetail(changed, removed);
}

void KAccountSdkProxy::clearRecords()
{
    m_upgradeRequests.clear();
    m_account.service()->clearRecords();
}
