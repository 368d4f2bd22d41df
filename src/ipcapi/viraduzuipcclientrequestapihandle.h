#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "client/derazeviverezosessionproxy.h"
#include "client/derazeviverezorequestproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient.Request: named requests and the configuration queries through
// the request proxy, the generic call through a session proxy of its own.
class VIraduzuIpcClientRequestApiHandle : public QObject
{
    Q_OBJECT
public:
    using ProxyOperation = QString (DErazeviVerezoRequestProxy::*)(const QString&, QObject*, const QString&,
                                                                   const QString&, const QJsonObject&);

    static VIraduzuIpcClientRequestApiHandle* instance();
    ~VIraduzuIpcClientRequestApiHandle() override;

#define TESSIVANE_IPC_REQUEST(name)                                                                              \
    int name(kjs::Call& call)                                                                                    \
    {                                                                                                            \
        return startRequest(QStringLiteral(#name), &DErazeviVerezoRequestProxy::name, call);                     \
    }
    TESSIVANE_IPC_REQUEST(getGuideContent)
    TESSIVANE_IPC_REQUEST(getGuessTplList)
    TESSIVANE_IPC_REQUEST(getPromptTplList)
    TESSIVANE_IPC_REQUEST(getPresetList)
    TESSIVANE_IPC_REQUEST(getUserSessList)
    TESSIVANE_IPC_REQUEST(getSessMsgHistory)
    TESSIVANE_IPC_REQUEST(chatFilePdf2Xml)
#undef TESSIVANE_IPC_REQUEST

    int copilotIpcAsyncCall(kjs::Call& call);
    int getCopilotSceneConfig(kjs::Call& call);
    int getCopilotCommonConfig(kjs::Call& call);
    int unifyCopilotClientRequest(ProxyOperation operation, kjs::Call& call);

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    explicit VIraduzuIpcClientRequestApiHandle(QObject* parent);
    int startRequest(const QString& name, ProxyOperation operation, kjs::Call& call);
    DErazeviVerezoRequestProxy* copilotClientRequestProxy();

    std::unique_ptr<DErazeviVerezoRequestProxy> m_copilotClientRequestProxy;
    QPointer<DErazeviVerezoSessionProxy> m_copilotIpcCallProxy;
    ipccore::RequestIdMap m_requestIdJsCallBack;
};
