#pragma once

#include <memory>

#include <QObject>

#include "client/viraduzuinstructioncenterproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient.Request.InstructionCenter through one instruction-center proxy.
class VIraduzuIpcClientInstructionCenterApiHandle : public QObject
{
    Q_OBJECT
public:
    using ProxyOperation = QString (VIraduzuInstructionCenterProxy::*)(const QJsonObject&, QObject*,
                                                                       const QString&, const QString&,
                                                                       QJsonObject&);

    static VIraduzuIpcClientInstructionCenterApiHandle* instance();
    ~VIraduzuIpcClientInstructionCenterApiHandle() override;

#define TESSIVANE_IPC_REQUEST(name)                                                                              \
    int name(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,               \
             KJSVariant* result, KJSVariant* error)                                                              \
    {                                                                                                            \
        return startRequest(QStringLiteral(#name), &VIraduzuInstructionCenterProxy::name, object, context,      \
                            arguments, result, error);                                                           \
    }
    TESSIVANE_IPC_REQUEST(instructionCreate)
    TESSIVANE_IPC_REQUEST(instructionEdit)
    TESSIVANE_IPC_REQUEST(instructionDelete)
    TESSIVANE_IPC_REQUEST(instructionDetails)
    TESSIVANE_IPC_REQUEST(instructionManagerUpdate)
    TESSIVANE_IPC_REQUEST(instructionManagerList)
    TESSIVANE_IPC_REQUEST(instructionOperation)
    TESSIVANE_IPC_REQUEST(instructionList)
    TESSIVANE_IPC_REQUEST(instructionComposition)
    TESSIVANE_IPC_REQUEST(instructionCategory)
    TESSIVANE_IPC_REQUEST(instructionApply)
#undef TESSIVANE_IPC_REQUEST

    int unifyCopilotClientRequest(ProxyOperation operation, IJSExtentionObject* object,
                                  const JSCallContext* context, JSApiArguments* arguments, KJSVariant* result,
                                  KJSVariant* error);

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    explicit VIraduzuIpcClientInstructionCenterApiHandle(QObject* parent);
    int startRequest(const QString& name, ProxyOperation operation, IJSExtentionObject* object,
                     const JSCallContext* context, JSApiArguments* arguments, KJSVariant* result,
                     KJSVariant* error);
    VIraduzuInstructionCenterProxy* instructionCenterProxy();

    std::unique_ptr<VIraduzuInstructionCenterProxy> m_copilotClientInstructionCenterProxy;
    ipccore::RequestIdMap m_requestIdJsCallBack;
};
