/*
 * Entry point for requests that belong to no chat session. Calls from the page come in as
 * kjs::Call objects. The named requests and startRequest differ in the proxy method they stand
 * for, which is passed along as a ProxyOperation member pointer. Results come in separately
 * through the private slot, with a task id beside the result.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include "client/derazeviverezosessionproxy.h"
#include "client/derazeviverezorequestproxy.h"
#include "host/kailog.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient.Request: named requests and the configuration queries through
// the request proxy, the generic call through a session proxy of its own.
class VIraduzuIpcClientRequestApiHandle : public QObject, private ipccore::ProxyRequests<DErazeviVerezoRequestProxy>
{
    Q_OBJECT
public:
    using ProxyOperation = QString (DErazeviVerezoRequestProxy::*)(const QString&, QObject*, const QString&,
                                                                   const QString&, const QJsonObject&);

    static VIraduzuIpcClientRequestApiHandle* instance();
    explicit VIraduzuIpcClientRequestApiHandle(QObject* parent);
    ~VIraduzuIpcClientRequestApiHandle() override;

    TESSIVANE_IPC_REQUEST(DErazeviVerezoRequestProxy, getGuideContent)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoRequestProxy, getGuessTplList)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoRequestProxy, getPromptTplList)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoRequestProxy, getPresetList)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoRequestProxy, getUserSessList)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoRequestProxy, getSessMsgHistory)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoRequestProxy, chatFilePdf2Xml)

    int copilotIpcAsyncCall(kjs::Call& call);
    int getCopilotSceneConfig(kjs::Call& call);
    int getCopilotCommonConfig(kjs::Call& call);
    int unifyCopilotClientRequest(ProxyOperation operation, kjs::Call& call);

private slots:
    // Runs apart from the call that started the request, so the task id is the only link back to
    // it. Nothing here may rely on that kjs::Call still existing.
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    int startRequest(const QString& name, ProxyOperation operation, kjs::Call& call);

    // A QPointer does not own its object and reads as null once the proxy is deleted elsewhere, so
    // it needs a null test before each use.
    QPointer<DErazeviVerezoSessionProxy> m_copilotIpcCallProxy;
    // The service hands out the configurations it keeps: their texts are written once.
    ailog::JsonMemo m_commonConfigText;
    ailog::JsonMemo m_sceneConfigText;
};
