#pragma once

#include "client/viraduzuinstructioncenterproxy.h"
#include "ipcapi/kipcfamilyhandle.h"

// Serves CopilotIpcClient.Request.InstructionCenter: its rows
// (ipcmethods::kInstructionCenterRows) through one instruction-center proxy.
class VIraduzuIpcClientInstructionCenterApiHandle : public ipccore::FamilyHandle
{
    Q_OBJECT
public:
    static VIraduzuIpcClientInstructionCenterApiHandle* instance();
    explicit VIraduzuIpcClientInstructionCenterApiHandle(QObject* parent);
    ~VIraduzuIpcClientInstructionCenterApiHandle() override;

private:
    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input,
                                   const QString&) override;

    std::unique_ptr<VIraduzuInstructionCenterProxy> m_copilotClientInstructionCenterProxy;
};
