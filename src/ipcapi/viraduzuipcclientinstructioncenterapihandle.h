/*
 * Declares the QObject that takes instruction center calls from the page and receives the proxy's
 * answers in a slot. The private base holds the proxy and the request core, which keeps both out
 * of reach of the handle's callers.
 */
#pragma once

#include <QObject>

#include "client/viraduzuinstructioncenterproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient.Request.InstructionCenter through one instruction-center proxy.
class VIraduzuIpcClientInstructionCenterApiHandle : public QObject, private ipccore::ProxyRequests<VIraduzuInstructionCenterProxy>
{
    Q_OBJECT
public:
    using ProxyOperation = QString (VIraduzuInstructionCenterProxy::*)(const QJsonObject&, QObject*,
                                                                       const QString&, const QString&,
                                                                       QJsonObject&);

    // Gives the same object while it lives, and null when there is no application object, so
    // callers have to check the result.
    static VIraduzuIpcClientInstructionCenterApiHandle* instance();
    // Public because applicationHandle creates the object with new; the application object it
    // passes as parent then owns the handle.
    explicit VIraduzuIpcClientInstructionCenterApiHandle(QObject* parent);
    ~VIraduzuIpcClientInstructionCenterApiHandle() override;

    // Each entry takes the address of the proxy member with its own name, so it compiles only if
    // that member exists and fits ProxyOperation.
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionCreate)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionEdit)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionDelete)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionDetails)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionManagerUpdate)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionManagerList)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionOperation)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionList)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionComposition)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionCategory)
    TESSIVANE_IPC_REQUEST(VIraduzuInstructionCenterProxy, instructionApply)

    int unifyCopilotClientRequest(ProxyOperation operation, kjs::Call& call);

private slots:
    // Has to remain a slot with this signature, since the proxy is given its name rather than a
    // function pointer.
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    // Writes the start line before going on to unifyCopilotClientRequest; calling that method
    // directly leaves the line out.
    int startRequest(const QString& name, ProxyOperation operation, kjs::Call& call);

};
