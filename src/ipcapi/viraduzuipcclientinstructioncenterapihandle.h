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
    int name(kjs::Call& call)                                                                                    \
    {                                                                                                            \
        return startRequest(QStringLiteral(#name), &VIraduzuInstructionCenterProxy::name, call);                 \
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

    int unifyCopilotClientRequest(ProxyOperation operation, kjs::Call& call);

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    explicit VIraduzuIpcClientInstructionCenterApiHandle(QObject* parent);
    int startRequest(const QString& name, ProxyOperation operation, kjs::Call& call);
    VIraduzuInstructionCenterProxy* instructionCenterProxy();

    std::unique_ptr<VIraduzuInstructionCenterProxy> m_copilotClientInstructionCenterProxy;
    ipccore::RequestIdMap m_requestIdJsCallBack;
};
