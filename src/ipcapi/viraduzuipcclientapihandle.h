#pragma once

#include <memory>

#include <QObject>

#include "client/derazeviverezoproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient: named requests and the generic call through one
// DErazeviVerezoProxy, answers delivered through the request-id map.
class VIraduzuIpcClientApiHandle : public QObject
{
    Q_OBJECT
public:
    using ProxyOperation = QString (DErazeviVerezoProxy::*)(const QString&, QObject*, const QString&,
                                                            const QString&, const QJsonValue&);

    // Created on first use as a child of the application object; null without one.
    static VIraduzuIpcClientApiHandle* instance();
    ~VIraduzuIpcClientApiHandle() override;

#define TESSIVANE_IPC_REQUEST(name)                                                                              \
    int name(kjs::Call& call)                                                                                    \
    {                                                                                                            \
        return startRequest(QStringLiteral(#name), &DErazeviVerezoProxy::name, call);                            \
    }
    TESSIVANE_IPC_REQUEST(getGuideContent)
    TESSIVANE_IPC_REQUEST(getPromptTplList)
    TESSIVANE_IPC_REQUEST(getGuessTplList)
    TESSIVANE_IPC_REQUEST(getChatSession)
    TESSIVANE_IPC_REQUEST(sendCompletionMsg)
    TESSIVANE_IPC_REQUEST(chatMsgComment)
    TESSIVANE_IPC_REQUEST(commitTask)
#undef TESSIVANE_IPC_REQUEST

    int copilotIpcAsyncCall(kjs::Call& call);
    int unifyCopilotClientRequest(ProxyOperation operation, kjs::Call& call);

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    explicit VIraduzuIpcClientApiHandle(QObject* parent);
    int startRequest(const QString& name, ProxyOperation operation, kjs::Call& call);
    DErazeviVerezoProxy* copilotClientProxy();

    std::unique_ptr<DErazeviVerezoProxy> m_copilotClientProxy;
    ipccore::RequestIdMap m_requestIdJsCallBack;
};
