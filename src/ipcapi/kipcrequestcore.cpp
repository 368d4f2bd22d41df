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

bool checkArguments(ArgsCheck check, kjs::Call& call)
{
    if (check == ArgsCheck::Standard)
        return kjs::checkStandardArgs(call.object(), call.arguments(), call.errorValue());
    return call.jsonArgs();
}

// Steps shared by the named and the generic send once the arguments passed their
// check: "data", then "source" and "ext". False after writing the failure.
bool readPayload(const RequestPolicy& policy, kjs::Call& call, RequestInput& input)
{
    if (policy.data == DataForm::Text) {
        input.dataText = call.jsonText(QStringLiteral("data"));
        if (input.dataText.isEmpty()) {
            call.fail(QStringLiteral("data param is empty"));
            return false;
        }
    } else {
        const bool present = call.jsonObject(QStringLiteral("data"), &input.data);
        input.dataText = KJSApiUtil::convertQVariantMapToJsonString(input.data);
        if (!present) {
            if (policy.data != DataForm::OptionalObject) {
                call.fail(QStringLiteral("%1 param is not json").arg(QStringLiteral("data")));
                return false;
            }
            return true;
        }
    }
    input.source = call.jsonText(QStringLiteral("source"));
    call.jsonObject(QStringLiteral("ext"), &input.ext);
    return true;
}

// From the task id on: report it, keep the callback, answer {"task_id": ...}.
int finishSend(const QString& func, const QString& taskId, RequestIdMap& requests, kjs::Call& call)
{
    ailog::info(func, QStringLiteral("taskId: %1").arg(taskId));
    if (taskId.isEmpty())
        return call.fail(QStringLiteral("taskId is empty"));
    requests.insert(taskId, call.pendingCallback(1));
    call.ok({{QStringLiteral("task_id"), taskId}});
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
                 RequestIdMap& requests, kjs::Call& call)
{
    const QString func = qualified(policy.handleName, "unifyCopilotClientRequest");
    if (!checkArguments(policy.check, call))
        return 1;
    if (!call.json())
        return call.fail(QStringLiteral("argsJson is null"));
    RequestInput input;
    if (!readPayload(policy, call, input))
        return 1;
    ailog::info(func, QStringLiteral("%1: %2, %3: %4, %5: %6")
                          .arg(QStringLiteral("data"), input.dataText, QStringLiteral("source"), input.source,
                               QStringLiteral("ext"), extText(input)));
    if (operationRequired && !hasOperation)
        return call.fail(QStringLiteral("callFucntion is null"));
    const SendOutcome outcome = send(input);
    if (!outcome.proxyFound)
        return call.fail(policy.noProxyText);
    return finishSend(func, outcome.taskId, requests, call);
}

int genericRequest(const RequestPolicy& policy, const SendFunction& send, RequestIdMap& requests, kjs::Call& call)
{
    const QString func = qualified(policy.handleName, "copilotIpcAsyncCall");
    ailog::info(func, QStringLiteral("start reqeust"));
    if (!checkArguments(policy.check, call))
        return 1;
    RequestInput input;
    input.action = call.jsonText(QStringLiteral("action"));
    if (input.action.isEmpty())
        return call.fail(QStringLiteral("action param is empty"));
    if (!call.json())
        return call.fail(QStringLiteral("argsJson is null"));
    if (!readPayload(policy, call, input))
        return 1;
    ailog::info(func, QStringLiteral("action: %1, %2: %3, %4: %5, %6: %7")
                          .arg(input.action, QStringLiteral("data"), input.dataText, QStringLiteral("source"),
                               input.source, QStringLiteral("ext"), extText(input)));
    const SendOutcome outcome = send(input);
    if (!outcome.proxyFound)
        return call.fail(policy.noProxyText);
    return finishSend(func, outcome.taskId, requests, call);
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
