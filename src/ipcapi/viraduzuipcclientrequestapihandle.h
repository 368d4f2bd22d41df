#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "client/derazeviverezoproxy.h"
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
    int name(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,               \
             KJSVariant* result, KJSVariant* error)                                                              \
    {                                                                                                            \
        return startRequest(QStringLiteral(#name), &DErazeviVerezoRequestProxy::name, object, context,          \
                            arguments, result, error);                                                           \
    }
    TESSIVANE_IPC_REQUEST(getGuideContent)
    TESSIVANE_IPC_REQUEST(getGuessTplList)
    TESSIVANE_IPC_REQUEST(getPromptTplList)
    TESSIVANE_IPC_REQUEST(getPresetList)
    TESSIVANE_IPC_REQUEST(getUserSessList)
    TESSIVANE_IPC_REQUEST(getSessMsgHistory)
    TESSIVANE_IPC_REQUEST(chatFilePdf2Xml)
#undef TESSIVANE_IPC_REQUEST

    int copilotIpcAsyncCall(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                            KJSVariant* result, KJSVariant* error);
    int getCopilotSceneConfig(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                              KJSVariant* result, KJSVariant* error);
    int getCopilotCommonConfig(IJSExtentionObject* object, const JSCallContext* context,
                               JSApiArguments* arguments, KJSVariant* result, KJSVariant* error);
    int unifyCopilotClientRequest(ProxyOperation operation, IJSExtentionObject* object,
                                  const JSCallContext* context, JSApiArguments* arguments, KJSVariant* result,
                                  KJSVariant* error);

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    explicit VIraduzuIpcClientRequestApiHandle(QObject* parent);
    int startRequest(const QString& name, ProxyOperation operation, IJSExtentionObject* object,
                     const JSCallContext* context, JSApiArguments* arguments, KJSVariant* result,
                     KJSVariant* error);
    DErazeviVerezoRequestProxy* copilotClientRequestProxy();

    std::unique_ptr<DErazeviVerezoRequestProxy> m_copilotClientRequestProxy;
    QPointer<DErazeviVerezoSessionProxy> m_copilotIpcCallProxy;
    ipccore::RequestIdMap m_requestIdJsCallBack;
};
