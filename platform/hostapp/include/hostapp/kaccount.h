#pragma once

#include <QObject>

#include "hostapp_global.h"
#include "iaccount.h"
#include "kprivilegeservice.h"

// Stand-in account: a user id and a privilege service that can be switched off.
class HOSTAPP_API KAccount : public QObject, public IAccount
{
    Q_OBJECT
public:
    explicit KAccount(QObject* parent = nullptr);
    ~KAccount() override;

    QString userId() const override { return m_userId; }
    IPrivilegeService* privilegeService() override;

    void setUserId(const QString& id) { m_userId = id; }
    void setPrivilegeServiceAvailable(bool available) { m_serviceAvailable = available; }
    // The stand-in service, scriptable even while it is switched off.
    KPrivilegeService* service() { return &m_service; }

private:
    QString m_userId;
    bool m_serviceAvailable = true;
    KPrivilegeService m_service;
};
