/*
 * Binds eleven page methods to one request path. Each method selects its row by name and passes it
 * with the call to the base class's request(), which comes back to this class through the sendRow
 * override. The kOperations table pairs the same names with pointers to these methods, so adding a
 * request takes a row, a method and a table entry, the last at the row's position.
 */
#pragma once

#include "client/viraduzuinstructioncenterproxy.h"
#include "ipcapi/kipcfamilyhandle.h"
#include "ipcapi/kipcmembers.h"

// Serves CopilotIpcClient.Request.InstructionCenter: its rows
// (ipcmethods::kInstructionCenterRows) through one instruction-center proxy.
class VIraduzuIpcClientInstructionCenterApiHandle : public ipccore::FamilyHandle
{
    Q_OBJECT
public:
    static VIraduzuIpcClientInstructionCenterApiHandle* instance();
    explicit VIraduzuIpcClientInstructionCenterApiHandle(QObject* parent);
    ~VIraduzuIpcClientInstructionCenterApiHandle() override;

    // The page's requests, one per row of ipcmethods::kInstructionCenterRows (the generic call serves both
    // of its names); the family's member table runs them (kOperations).
    int instructionCreate(kjs::Call& call) { return request(Rows::row<Rows::at("instructionCreate")>(), call); }
    // Rows::at stands inside a template argument, so the compiler evaluates it and the row is
    // fixed at build time; no text lookup happens per call. Rows itself is declared further down,
    // which is allowed because method bodies see the complete class.
    int instructionEdit(kjs::Call& call) { return request(Rows::row<Rows::at("instructionEdit")>(), call); }
    int instructionDelete(kjs::Call& call) { return request(Rows::row<Rows::at("instructionDelete")>(), call); }
    int instructionDetails(kjs::Call& call) { return request(Rows::row<Rows::at("instructionDetails")>(), call); }
    int instructionManagerUpdate(kjs::Call& call) { return request(Rows::row<Rows::at("instructionManagerUpdate")>(), call); }
    int instructionManagerList(kjs::Call& call) { return request(Rows::row<Rows::at("instructionManagerList")>(), call); }
    int instructionOperation(kjs::Call& call) { return request(Rows::row<Rows::at("instructionOperation")>(), call); }
    int instructionList(kjs::Call& call) { return request(Rows::row<Rows::at("instructionList")>(), call); }
    int instructionComposition(kjs::Call& call) { return request(Rows::row<Rows::at("instructionComposition")>(), call); }
    int instructionCategory(kjs::Call& call) { return request(Rows::row<Rows::at("instructionCategory")>(), call); }
    // Methods listed in kOperations must be declared above it: unlike a method body, the
    // initializer of a static member sees only the names declared before it.
    int instructionApply(kjs::Call& call) { return request(Rows::row<Rows::at("instructionApply")>(), call); }
    // The operation of each row, in the rows' order.
    static constexpr ipcmembers::Operation<VIraduzuIpcClientInstructionCenterApiHandle> kOperations[] = {
        {"instructionCreate", &VIraduzuIpcClientInstructionCenterApiHandle::instructionCreate},
        {"instructionEdit", &VIraduzuIpcClientInstructionCenterApiHandle::instructionEdit},
        {"instructionDelete", &VIraduzuIpcClientInstructionCenterApiHandle::instructionDelete},
        {"instructionDetails", &VIraduzuIpcClientInstructionCenterApiHandle::instructionDetails},
        {"instructionManagerUpdate", &VIraduzuIpcClientInstructionCenterApiHandle::instructionManagerUpdate},
        {"instructionManagerList", &VIraduzuIpcClientInstructionCenterApiHandle::instructionManagerList},
        {"instructionOperation", &VIraduzuIpcClientInstructionCenterApiHandle::instructionOperation},
        {"instructionList", &VIraduzuIpcClientInstructionCenterApiHandle::instructionList},
        {"instructionComposition", &VIraduzuIpcClientInstructionCenterApiHandle::instructionComposition},
        {"instructionCategory", &VIraduzuIpcClientInstructionCenterApiHandle::instructionCategory},
        {"instructionApply", &VIraduzuIpcClientInstructionCenterApiHandle::instructionApply},
    };

private:
    using Rows = ipcmethods::RowsOf<ipcmethods::kInstructionCenterRows>;

    // Called through the base class, hence private here. The optional passes on what the proxy's
    // sendParams returns.
    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input,
                                   const QString&) override;

    // Empty until sendRow first asks for it, then reused for later requests; owned here, so it is
    // deleted together with the handle.
    std::unique_ptr<VIraduzuInstructionCenterProxy> m_copilotClientInstructionCenterProxy;
};
