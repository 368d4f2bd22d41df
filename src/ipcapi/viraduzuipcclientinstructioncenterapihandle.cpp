#include "viraduzuipcclientinstructioncenterapihandle.h"

#include "jsobject/ksingleton.h"

VIraduzuIpcClientInstructionCenterApiHandle::VIraduzuIpcClientInstructionCenterApiHandle(QObject* parent)
    : FamilyHandle(parent, {QStringLiteral("VIraduzuIpcClientInstructionCenterApiHandle"),
                            ipccore::ArgsCheck::JsonArgs, ipcmethods::Data::Object,
                            QStringLiteral("m_copilotClientInstructionCenterProxy is null")})
{
}

VIraduzuIpcClientInstructionCenterApiHandle::~VIraduzuIpcClientInstructionCenterApiHandle() = default;

VIraduzuIpcClientInstructionCenterApiHandle* VIraduzuIpcClientInstructionCenterApiHandle::instance()
{
    return kjs::applicationChild<VIraduzuIpcClientInstructionCenterApiHandle>();
}

std::optional<QString> VIraduzuIpcClientInstructionCenterApiHandle::sendRow(const ipcmethods::Row&,
                                                                            const ipccore::RequestInput& input,
                                                                            const QString&)
{
    QJsonObject ext = input.extObject();
    return ipccore::lazy(m_copilotClientInstructionCenterProxy, nullptr)
        ->send(input.method, input.dataObject(), this, ipccore::responseSlot(), input.source, ext);
}
