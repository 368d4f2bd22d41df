#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include "hostapp_global.h"
#include "iaccount.h"
#include "kaccount.h"

// The host's account service. This stand-in holds one scriptable account, signed in or
// not, and records the pay pages it is asked to open.
class HOSTAPP_API KAccountSdkProxy : public QObject
{
    Q_OBJECT
public:
    explicit KAccountSdkProxy(QObject* parent = nullptr);
    ~KAccountSdkProxy() override;

    // An empty id asks for the signed-in account; otherwise the account of that id.
    // Null when there is no such account.
    IAccount* getAccount(const QString& id = QString());
    // Opens the membership pay page; recorded.
    void upgradeMember(const QVariantMap& parameters);

    // The signed-in user's id, empty when nobody is signed in.
    QString currentUserId() const;

    // Scripting.
    KAccount* account() { return &m_account; }
    void setSignedIn(bool signedIn) { m_signedIn = signedIn; }
    bool isSignedIn() const { return m_signedIn; }
    // {"signed_in": bool, "user_id": text, "privilege_service": bool,
    //  "privileges": {name: record}} (records as KPrivilegeService::loadScenario);
    // members that are missing keep their value.
    void loadScenario(const QJsonObject& scenario);
    // Tells listeners that the privileges changed, as the host does after a purchase.
    void notifyPrivilegeChanged(const KPrivilegeChangeList& changed = {}, const KPrivilegeChangeList& removed = {});

    QList<QVariantMap> upgradeRequests() const { return m_upgradeRequests; }
    void clearRecords();

signals:
    void privilegeInfoChangedWithDetail(const KPrivilegeChangeList& changed, const KPrivilegeChangeList& removed);

private:
    KAccount m_account;
    bool m_signedIn = true;
    QList<QVariantMap> m_upgradeRequests;
};
