/*
 * Sends instruction-center requests through one proxy, created when the first of them needs it.
 * The base class's request path ends in sendRow, which gives the proxy the method name, the
 * parameters and this object as receiver, so answers arrive at the response slot all these
 * requests share.
 */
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

// The last argument stays unnamed: with a single proxy there is no session to select.
std::optional<QString> VIraduzuIpcClientInstructionCenterApiHandle::sendRow(const ipcmethods::Row& row,
                                                                            const ipccore::RequestInput& input,
                                                                            const QString&)
{
    return ipccore::lazy(m_copilotClientInstructionCenterProxy, nullptr)
        ->sendParams(input.method, input.params(row), this, ipccore::responseSlot());
}
