/*
 * Hands out the account's own privilege service, or null while it is switched off.
 */
#include <hostapp/kaccount.h>

KAccount::KAccount(QObject* parent) : QObject(parent) {}

KAccount::~KAccount() = default;

IPrivilegeService* KAccount::privilegeService()
{
    return m_serviceAvailable ? &m_service : nullptr;
}
