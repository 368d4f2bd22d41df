/*
 * Serves the instruction center's requests through one proxy and the shared request core. Every
 * named request logs its start line, then has the core read the page's arguments and run a lambda
 * that calls the chosen proxy operation. Data and ext reach the proxy as JSON objects, and answers
 * return through onHandleResponseResult under the task id the operation gave back.
 */
#include "viraduzuipcclientinstructioncenterapihandle.h"

#include <QCoreApplication>
#include <QPointer>

#include "host/kailog.h"

namespace {

// JsonArgs and Object go together with the lambda below, which reads input.data as a map; with
// DataForm::Text the page's data would be plain text instead of an object.
const ipccore::RequestPolicy& policy()
{
    static const ipccore::RequestPolicy value{QStringLiteral("VIraduzuIpcClientInstructionCenterApiHandle"),
                                            ipccore::ArgsCheck::JsonArgs, ipccore::DataForm::Object,
                                            QStringLiteral("m_copilotClientInstructionCenterProxy is null")};
    return value;
}

} // namespace

VIraduzuIpcClientInstructionCenterApiHandle::VIraduzuIpcClientInstructionCenterApiHandle(QObject* parent)
    : QObject(parent), ProxyRequests(policy().handleName)
{
}

VIraduzuIpcClientInstructionCenterApiHandle::~VIraduzuIpcClientInstructionCenterApiHandle() = default;

VIraduzuIpcClientInstructionCenterApiHandle* VIraduzuIpcClientInstructionCenterApiHandle::instance()
{
    return ipccore::applicationHandle<VIraduzuIpcClientInstructionCenterApiHandle>();
}

int VIraduzuIpcClientInstructionCenterApiHandle::startRequest(const QString& name, ProxyOperation operation,
                                                              kjs::Call& call)
{
    ipccore::logStart(policy().handleName, name);
    return unifyCopilotClientRequest(operation, call);
}

int VIraduzuIpcClientInstructionCenterApiHandle::unifyCopilotClientRequest(ProxyOperation operation,
                                                                           kjs::Call& call)
{
    auto send = [this, operation](const ipccore::RequestInput& input) {
        VIraduzuInstructionCenterProxy* proxy = lazyProxy(nullptr);
        // The core is told not to require an operation, so a null one is caught here. It yields
        // the same outcome as a missing proxy, with proxyFound false and no task id.
        if (!proxy || !operation)
            return ipccore::SendOutcome{};
        // The operation takes ext by non-const reference, to which a temporary cannot bind, hence
        // the named local. Changes made by the operation stay in this copy and do not reach
        // input.ext.
        QJsonObject ext = QJsonObject::fromVariantMap(input.ext);
        return ipccore::SendOutcome{true, (proxy->*operation)(QJsonObject::fromVariantMap(input.data), this,
                                                              ipccore::responseSlot(), input.source, ext)};
    };
    // The false leaves the null check to the lambda, so the two must be changed together.
    return m_requests.unifyRequest(policy(), false, operation != nullptr, send, call);
}

void VIraduzuIpcClientInstructionCenterApiHandle::onHandleResponseResult(const QString& taskId,
                                                                         const mirelo::VIraduzuIpcResult& result)
{
    m_requests.deliver(taskId, result);
}
