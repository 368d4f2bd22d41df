#pragma once

#include <QObject>

#include "client/viraduzuinstructioncenterproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient.Request.InstructionCenter: its rows
// (ipcmethods::kInstructionCenterRows) through one instruction-center proxy.
class VIraduzuIpcClientInstructionCenterApiHandle
    : public QObject,
      public ipccore::FamilyRequests<VIraduzuIpcClientInstructionCenterApiHandle>
{
    Q_OBJECT
public:
    static VIraduzuIpcClientInstructionCenterApiHandle* instance();
    explicit VIraduzuIpcClientInstructionCenterApiHandle(QObject* parent);
    ~VIraduzuIpcClientInstructionCenterApiHandle() override;

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    friend class ipccore::FamilyRequests<VIraduzuIpcClientInstructionCenterApiHandle>;
    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input, const QString&);

    std::unique_ptr<VIraduzuInstructionCenterProxy> m_copilotClientInstructionCenterProxy;
};
