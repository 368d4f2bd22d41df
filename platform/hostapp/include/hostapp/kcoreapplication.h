#pragma once

#include <QApplication>
#include <QPointer>

#include "hostapp_global.h"

class KDcInfoC;
class KAccountSdkProxy;
class KPluginManager;
class KCefViewManager;
class KPrivilegeResource;
class ICopilotManager;

// The host application object. Its services are installed by whoever runs the host
// (the host program, a test); each accessor answers null while none is installed.
// The application does not own the services.
class HOSTAPP_API KCoreApplication : public QApplication
{
    Q_OBJECT
public:
    KCoreApplication(int& argc, char** argv);
    ~KCoreApplication() override;

    // The running application object, or null when there is none or it is not ours.
    static KCoreApplication* coreInstance();

    virtual KDcInfoC* getDcInfo() const;
    virtual KAccountSdkProxy* getAccountSDK() const;
    virtual KPluginManager* getPluginMgr() const;
    virtual KCefViewManager* getWebviewManager() const;
    virtual KPrivilegeResource* getPrivilegeResource() const;
    virtual ICopilotManager* getCopilotManager() const;
    // The signed-in user's identifier (from the account service); empty when there is none.
    virtual QString getUserId() const;

    void setDcInfo(KDcInfoC* service);
    void setAccountSDK(KAccountSdkProxy* service);
    void setPluginMgr(KPluginManager* service);
    void setWebviewManager(KCefViewManager* service);
    void setPrivilegeResource(KPrivilegeResource* service);
    void setCopilotManager(ICopilotManager* manager);

private:
    KDcInfoC* m_dcInfo = nullptr;
    KAccountSdkProxy* m_accountSdk = nullptr;
    KPluginManager* m_pluginMgr = nullptr;
    KCefViewManager* m_webviewManager = nullptr;
    KPrivilegeResource* m_privilegeResource = nullptr;
    ICopilotManager* m_copilotManager = nullptr;
};
