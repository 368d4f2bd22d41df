/*
 * Serves the CopilotIpcClient requests by giving the request core a lambda that makes the actual
 * proxy call. A named request passes through startRequest and unifyCopilotClientRequest into the
 * core, while the generic call enters the core directly. The proxy receives this object and a slot
 * name, and its answers come back to onHandleResponseResult, which hands them to the core by task
 * id.
 */
#include "viraduzuipcclientapihandle.h"

namespace {

// Built on first call, so the constructor, the start line and both request paths share one handle
// name without depending on the order of static initialization.
const ipccore::RequestPolicy& policy()
{
    static const ipccore::RequestPolicy value{QStringLiteral("VIraduzuIpcClientApiHandle"),
                                            ipccore::ArgsCheck::Standard, ipccore::DataForm::Text,
                                            QStringLiteral("m_copilotClientProxy is null")};
    return value;
}

} // namespace

VIraduzuIpcClientApiHandle::VIraduzuIpcClientApiHandle(QObject* parent)
    : QObject(parent), ProxyRequests(policy().handleName)
{
}

VIraduzuIpcClientApiHandle::~VIraduzuIpcClientApiHandle() = default;

VIraduzuIpcClientApiHandle* VIraduzuIpcClientApiHandle::instance()
{
    return ipccore::applicationHandle<VIraduzuIpcClientApiHandle>();
}

int VIraduzuIpcClientApiHandle::startRequest(const QString& name, ProxyOperation operation, kjs::Call& call)
{
    ipccore::logStart(policy().handleName, name);
    return unifyCopilotClientRequest(operation, call);
}

int VIraduzuIpcClientApiHandle::unifyCopilotClientRequest(ProxyOperation operation, kjs::Call& call)
{
    auto send = [this, operation](const ipccore::RequestInput& input) {
        // The argument counts only when the proxy is first made; later calls, named or generic,
        // get the same proxy back.
        DErazeviVerezoProxy* proxy = lazyProxy(nullptr);
        if (!proxy)
            return ipccore::SendOutcome{};
        return ipccore::SendOutcome{true, (proxy->*operation)(input.dataText, this, ipccore::responseSlot(),
                                                              input.source,
                                                              QJsonValue(QJsonObject::fromVariantMap(input.ext)))};
    };
    // Passing true makes the core fail a null operation. The lambda relies on this, as it calls
    // through the pointer without a test of its own.
    return m_requests.unifyRequest(policy(), true, operation != nullptr, send, call);
}

int VIraduzuIpcClientApiHandle::copilotIpcAsyncCall(kjs::Call& call)
{
    auto send = [this](const ipccore::RequestInput& input) {
        DErazeviVerezoProxy* proxy = lazyProxy(nullptr);
        if (!proxy)
            return ipccore::SendOutcome{};
        // With false the data travels as plain text, matching DataForm::Text in the policy. The
        // record is a named local because QGenericArgument only points at its data, so it must
        // live until the proxy call returns.
        const mirelo::VIraduzuIpcArg arg = ipccore::ipcArg(input, false);
        return ipccore::SendOutcome{
            true, proxy->copilotIpcAsyncCall(ipccore::ipcArgument(arg), this, ipccore::responseSlot())};
    };
    return m_requests.genericRequest(policy(), send, call);
}

// The proxy learns of this slot by name through responseSlot(), so the compiler does not catch a
// rename made on one side only.
void VIraduzuIpcClientApiHandle::onHandleResponseResult(const QString& taskId,
                                                        const mirelo::VIraduzuIpcResult& result)
{
    m_requests.deliver(taskId, result);
}
