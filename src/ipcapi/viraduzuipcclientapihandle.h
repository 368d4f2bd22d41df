#pragma once

#include <QObject>

#include "client/derazeviverezoproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient: named requests and the generic call through one
// DErazeviVerezoProxy, answers delivered through its request core.
class VIraduzuIpcClientApiHandle : public QObject, private ipccore::ProxyRequests<DErazeviVerezoProxy>
{
    Q_OBJECT
public:
    using ProxyOperation = QString (DErazeviVerezoProxy::*)(const QString&, QObject*, const QString&,
                                                            const QString&, const QJsonValue&);

    // Created on first use as a child of the application object; null without one.
    static VIraduzuIpcClientApiHandle* instance();
    explicit VIraduzuIpcClientApiHandle(QObject* parent);
    ~VIraduzuIpcClientApiHandle() override;

    TESSIVANE_IPC_REQUEST(DErazeviVerezoProxy, getGuideContent)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoProxy, getPromptTplList)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoProxy, getGuessTplList)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoProxy, getChatSession)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoProxy, sendCompletionMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoProxy, chatMsgComment)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoProxy, commitTask)
    int copilotIpcAsyncCall(kjs::Call& call);
    // A named request without its start line; a null operation fails.
    int unifyCopilotClientRequest(ProxyOperation operation, kjs::Call& call);

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    int startRequest(const QString& name, ProxyOperation operation, kjs::Call& call);

};
