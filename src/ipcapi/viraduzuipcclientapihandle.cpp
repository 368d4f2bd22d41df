#include "viraduzuipcclientapihandle.h"

#include "jsobject/ksingleton.h"

VIraduzuIpcClientApiHandle::VIraduzuIpcClientApiHandle(QObject* parent)
    : FamilyHandle(parent, {QStringLiteral("VIraduzuIpcClientApiHandle"), ipccore::ArgsCheck::Standard,
                            ipcmethods::Data::Text, QStringLiteral("m_copilotClientProxy is null"), true})
{
}

VIraduzuIpcClientApiHandle::~VIraduzuIpcClientApiHandle() = default;

VIraduzuIpcClientApiHandle* VIraduzuIpcClientApiHandle::instance()
{
    return kjs::applicationChild<VIraduzuIpcClientApiHandle>();
}

std::optional<QString> VIraduzuIpcClientApiHandle::sendRow(const ipcmethods::Row& row,
                                                           const ipccore::RequestInput& input, const QString&)
{
    DErazeviVerezoProxy* proxy = ipccore::lazy(m_copilotClientProxy, nullptr);
    if (!row.ipcMethod)
        return proxy->copilotIpcAsyncCall(ipccore::ipcArgument(input.record(row)), this, ipccore::responseSlot());
    return proxy->sendParams(input.method, input.params(row), this, ipccore::responseSlot());
}
