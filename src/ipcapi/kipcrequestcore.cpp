#include "kipcrequestcore.h"

#include <QJsonObject>

#include <orvlite/kjsapiutil.h>

#include "copilot/copilotutils.h"
#include "host/kailog.h"

namespace ipccore {

namespace {

QString qualified(const QString& handleName, const char* operation)
{
    return handleName + QStringLiteral("::") + QLatin1String(operation);
}

bool checkArguments(ArgsCheck check, IJSExtentionObject* object, JSApiArguments* arguments, KJSVariant* error)
{
    if (check == ArgsCheck::Standard)
        return kjs::checkStandardArgs(object, arguments, error);
    return KJSApiUtil::isJsonArgs(arguments, error);
}

QVariantMap objectMember(IJSONValue* json, const QString& name, bool* present = nullptr)
{
    IJSONValue* member = nullptr;
    const bool found = json->getObject(name, &member) == S_OK && member;
    if (present)
        *present = found;
    if (!found)
        return QVariantMap();
    KComPtr<IJSONValue> owned(member);
    return KJSApiUtil::v8JsonValueToQVariantMap(owned.get());
}

// Steps shared by the named and the generic send once the arguments passed their
// check: "data", then "source" and "ext". False after writing the failure.
bool readPayload(const RequestPolicy& policy, IJSONValue* json, KJSVariant* result, RequestInput& input)
{
    if (policy.data == DataForm::Text) {
        input.dataText = json->getString(QStringLiteral("data"), QString());
        if (input.dataText.isEmpty()) {
            kjs::setFailure(result, QStringLiteral("data param is empty"));
            return false;
        }
    } else {
        bool present = false;
        input.data = objectMember(json, QStringLiteral("data"), &present);
        if (!present) {
            if (policy.data != DataForm::OptionalObject) {
                kjs::setFailure(result, QStringLiteral("%1 param is not json").arg(QStringLiteral("data")));
                return false;
            }
            input.dataText = KJSApiUtil::convertQVariantMapToJsonString(input.data);
            return true;
        }
        input.dataText = KJSApiUtil::convertQVariantMapToJsonString(input.data);
    }
    input.source = json->getString(QStringLiteral("source"), QString());
    input.ext = objectMember(json, QStringLiteral("ext"));
    return true;
}

// From the task id on: report it, keep the callback, answer {"task_id": ...}.
int finishSend(const QString& func, const QString& taskId, RequestIdMap& requests, JSApiArguments* arguments,
               const JSCallContext* context, KJSVariant* result)
{
    ailog::info(func, QStringLiteral("taskId: %1").arg(taskId));
    if (taskId.isEmpty()) {
        kjs::setFailure(result, QStringLiteral("taskId is empty"));
        return 1;
    }
    requests.insert(taskId, PendingJsCallBack{context ? *context : JSCallContext::empty(),
                                              kjs::readValue(arguments, 1)});
    kjs::setSuccess(result, QVariantMap{{QStringLiteral("task_id"), taskId}});
    return 1;
}

QString extText(const RequestInput& input)
{
    return KJSApiUtil::convertQVariantMapToJsonString(input.ext);
}

} // namespace

QString responseSlot()
{
    return QStringLiteral("onHandleResponseResult");
}

int unifyRequest(const RequestPolicy& policy, bool operationRequired, bool hasOperation, const SendFunction& send,
                 RequestIdMap& requests, IJSExtentionObject* object, const JSCallContext* context,
                 JSApiArguments* arguments, KJSVariant* result, KJSVariant* error)
{
    const QString func = qualified(policy.handleName, "unifyCopilotClientRequest");
    if (!checkArguments(policy.check, object, arguments, error))
        return 1;
    KComPtr<IJSONValue> json = kjs::readJson(arguments, 0);
    if (!json) {
        kjs::setFailure(result, QStringLiteral("argsJson is null"));
        return 1;
    }
    RequestInput input;
    if (!readPayload(policy, json.get(), result, input))
        return 1;
    ailog::info(func, QStringLiteral("%1: %2, %3: %4, %5: %6")
                          .arg(QStringLiteral("data"), input.dataText, QStringLiteral("source"), input.source,
                               QStringLiteral("ext"), extText(input)));
    if (operationRequired && !hasOperation) {
        kjs::setFailure(result, QStringLiteral("callFucntion is null"));
        return 1;
    }
    const SendOutcome outcome = send(input);
    if (!outcome.proxyFound) {
        kjs::setFailure(result, policy.noProxyText);
        return 1;
    }
    return finishSend(func, outcome.taskId, requests, arguments, context, result);
}

int genericRequest(const RequestPolicy& policy, const SendFunction& send, RequestIdMap& requests,
                   IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                   KJSVariant* result, KJSVariant* error)
{
    const QString func = qualified(policy.handleName, "copilotIpcAsyncCall");
    ailog::info(func, QStringLiteral("start reqeust"));
    if (!checkArguments(policy.check, object, arguments, error))
        return 1;
    KComPtr<IJSONValue> json = kjs::readJson(arguments, 0);
    RequestInput input;
    input.action = json ? json->getString(QStringLiteral("action"), QString()) : QString();
    if (input.action.isEmpty()) {
        kjs::setFailure(result, QStringLiteral("action param is empty"));
        return 1;
    }
    if (!json) {
        kjs::setFailure(result, QStringLiteral("argsJson is null"));
        return 1;
    }
    if (!readPayload(policy, json.get(), result, input))
        return 1;
    ailog::info(func, QStringLiteral("action: %1, %2: %3, %4: %5, %6: %7")
                          .arg(input.action, QStringLiteral("data"), input.dataText, QStringLiteral("source"),
                               input.source, QStringLiteral("ext"), extText(input)));
    const SendOutcome outcome = send(input);
    if (!outcome.proxyFound) {
        kjs::setFailure(result, policy.noProxyText);
        return 1;
    }
    return finishSend(func, outcome.taskId, requests, arguments, context, result);
}

mirelo::VIraduzuIpcArg ipcArg(const RequestInput& input, bool dataAsObject)
{
    mirelo::VIraduzuIpcArg arg;
    arg.method = input.action;
    arg.params.insert(QStringLiteral("data"), dataAsObject ? QVariant(QJsonObject::fromVariantMap(input.data))
                                                           : QVariant(input.dataText));
    arg.params.insert(QStringLiteral("source"), input.source);
    arg.params.insert(QStringLiteral("ext"), QJsonObject::fromVariantMap(input.ext));
    return arg;
}

QGenericArgument ipcArgument(const mirelo::VIraduzuIpcArg& arg)
{
    return QGenericArgument("const mirelo::VIraduzuIpcArg&", &arg);
}

void deliverResponse(const QString& handleName, RequestIdMap& requests, const QString& taskId,
                     const mirelo::VIraduzuIpcResult& result)
{
    const QString func = qualified(handleName, "onHandleResponseResult");
    ailog::info(func, QStringLiteral("response request"));
    if (taskId.isEmpty()) {
        ailog::warning(func, QStringLiteral("taskId is empty"));
        return;
    }
    const auto found = requests.constFind(taskId);
    if (found == requests.constEnd()) {
        ailog::warning(func, QStringLiteral("requestId is not in m_requestIdJsCallBack"));
        return;
    }
    // A copy: the callback may start new requests and so change the map.
    const PendingJsCallBack pending = found.value();
    QString errorCode;
    QString errorMessage;
    const bool failed = !copilotutils::checkIpcResult(result, &errorCode, &errorMessage);
    const bool finished = failed || result.values.value(QStringLiteral("msg_finished")).toBool();
    if (failed) {
        ailog::warning(func, QStringLiteral("fail to request, errorCode: %1, errorMessage: %2")
                                 .arg(errorCode, errorMessage));
    }
    // A finished request goes whether or not there is a callback to call.
    if (finished) {
        ailog::info(func, QStringLiteral("response is finished"));
        requests.remove(taskId);
    }
    if (pending.jsCallBackFunc.isEmptyOrNull()) {
        ailog::warning(func, QStringLiteral("jsCallBackFunc is empty"));
        return;
    }

    pending.call(true, QString(), copilotutils::ipcResultData(result, {{QStringLiteral("task_id"), taskId}}));
}

} // namespace ipccore
