/*
 * Serves as the application object through which the host's services are found. The setters merely
 * store a pointer: they neither delete the service they replace nor take ownership of the new one.
 * Whoever deletes an installed service should therefore take it out first, as the plugin manager
 * does in its destructor.
 */
#include <hostapp/kcoreapplication.h>

#include <hostapp/kaccountsdkproxy.h>

KCoreApplication::KCoreApplication(int& argc, char** argv) : QApplication(argc, argv) {}

KCoreApplication::~KCoreApplication() = default;

KCoreApplication* KCoreApplication::coreInstance()
{
    // Null without an application object and also when it is of another class, so callers must
    // check the result.
    return qobject_cast<KCoreApplication*>(QCoreApplication::instance());
}

KDcInfoC* KCoreApplication::getDcInfo() const { return m_dcInfo; }
KAccountSdkProxy* KCoreApplication::getAccountSDK() const { return m_accountSdk; }
KPluginManager* KCoreApplication::getPluginMgr() const { return m_pluginMgr; }
KCefViewManager* KCoreApplication::getWebviewManager() const { return m_webviewManager; }
KPrivilegeResource* KCoreApplication::getPrivilegeResource() const { return m_privilegeResource; }
ICopilotManager* KCoreApplication::getCopilotManager() const { return m_copilotManager; }

QString KCoreApplication::getUserId() const
{
    // An empty id can mean that no account service is set or that nobody is signed in.
    return m_accountSdk ? m_accountSdk->currentUserId() : QString();
}

void KCoreApplication::setDcInfo(KDcInfoC* service) { m_dcInfo = service; }
void KCoreApplication::setAccountSDK(KAccountSdkProxy* service) { m_accountSdk = service; }
void KCoreApplication::setPluginMgr(KPluginManager* service) { m_pluginMgr = service; }
void KCoreApplication::setWebviewManager(KCefViewManager* service) { m_webviewManager = service; }
void KCoreApplication::setPrivilegeResource(KPrivilegeResource* service) { m_privilegeResource = service; }
void KCoreApplication::setCopilotManager(ICopilotManager* manager) { m_copilotManager = manager; }
