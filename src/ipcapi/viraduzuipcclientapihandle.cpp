#include "viraduzuipcclientapihandle.h"

#include <QCoreApplication>
#include <QPointer>

#include "host/kailog.h"

namespace {

const ipccore::RequestPolicy& policy()
{
    static const ipccore::RequestPolicy value{QStringLiteral("VIraduzuIpcClientApiHandle"),
                                            ipccore::ArgsCheck::Standard, ipccore::DataForm::Text,
                                            QStringLiteral("m_copilotClientProxy is null")};
    return value;
}

} // namespace

VIraduzuIpcClientApiHandle::VIraduzuIpcClientApiHandle(QObject* parent) : QObject(parent) {}

VIraduzuIpcClientApiHandle::~VIraduzuIpcClientApiHandle() = default;

VIraduzuIpcClientApiHandle* VIraduzuIpcClientApiHandle::instance()
{
    static QPointer<VIraduzuIpcClientApiHandle> handle;
    if (!handle && QCoreApplication::instance()) {
        qRegisterMetaType<mirelo::VIraduzuIpcResult>("mirelo::VIraduzuIpcResult");
        handle = new VIraduzuIpcClientApiHandle(QCoreApplication::instance());
    }
    return handle;
}

DErazeviVerezoProxy* VIraduzuIpcClientApiHandle::copilotClientProxy()
{
    if (!m_copilotClientProxy)
        m_copilotClientProxy = std::make_unique<DErazeviVerezoProxy>(nullptr);
    return m_copilotClientProxy.get();
}

int VIraduzuIpcClientApiHandle::startRequest(const QString& name, ProxyOperation operation,
                                             kjs::Call& call)
{
    ailog::info(policy().handleName + QStringLiteral("::") + name, QStringLiteral("start reqeust"));
    return unifyCopilotClientRequest(operation, call);
}

int VIraduzuIpcClientApiHandle::unifyCopilotClientRequest(ProxyOperation operation, kjs::Call& call)
{
    auto send = [this, operation](const ipccore::RequestInput& input) {
        DErazeviVerezoProxy* proxy = copilotClientProxy();
        if (!proxy)
            return ipccore::SendOutcome{};
        return ipccore::SendOutcome{true, (proxy->*operation)(input.dataText, this, ipccore::responseSlot(),
                                                              input.source,
                                                              QJsonValue(QJsonObject::fromVariantMap(input.ext)))};
    };
    return ipccore::unifyRequest(policy(), true, operation != nullptr, send, m_requestIdJsCallBack, call);
}

int VIraduzuIpcClientApiHandle::copilotIpcAsyncCall(kjs::Call& call)
{
    auto send = [this](const ipccore::RequestInput& input) {
        DErazeviVerezoProxy* proxy = copilotClientProxy();
        if (!proxy)
            return ipccore::SendOutcome{};
        const mirelo::VIraduzuIpcArg arg = ipccore::ipcArg(input, false);
        return ipccore::SendOutcome{
            true, proxy->copilotIpcAsyncCall(ipccore::ipcArgument(arg), this, ipccore::responseSlot())};
    };
    return ipccore::genericRequest(policy(), send, m_requestIdJsCallBack, call);
}

void VIraduzuIpcClientApiHandle::onHandleResponseResult(const QString& taskId,
                                                        const mirelo::VIraduzuIpcResult& result)
{
    ipccore::deliverResponse(policy().handleName, m_requestIdJsCallBack, taskId, result);
}
