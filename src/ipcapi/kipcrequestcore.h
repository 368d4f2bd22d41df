#pragma once

// What the four IPC API handles share: reading a request from the page's JSON object,
// sending it through a proxy, keeping the page callback under the task id, and
// delivering every answer (streamed or final) to that callback.

#include <functional>

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <orvlite/jscore.h>
#include <sornavel/sornavel.h>

#include "jsobject/kjscall.h"

namespace ipccore {

// Task id to the callback waiting for its answers.
using RequestIdMap = QMap<QString, PendingJsCallBack>;

// The slot every handle names when it sends.
QString responseSlot();

enum class ArgsCheck {
    Standard, // "empty this" / "empty param" / "empty json obj"
    JsonArgs, // KJSApiUtil::isJsonArgs
};

enum class DataForm {
    Text,           // non-empty text
    Object,         // a JSON object
    OptionalObject, // a JSON object, or none (then "source" and "ext" are not read)
};

// How one handle reads and names its requests.
struct RequestPolicy
{
    QString handleName; // e.g. "VIraduzuIpcClientApiHandle"
    ArgsCheck check;
    DataForm data;
    QString noProxyText;
};

// One request as read from the page.
struct RequestInput
{
    QString action;
    QString dataText; // the text, or the data object as compact JSON text
    QVariantMap data;
    QString source;
    QVariantMap ext;
};

// What the handle's send step gives back: whether it had a proxy, and the task id.
struct SendOutcome
{
    bool proxyFound = false;
    QString taskId;
};
using SendFunction = std::function<SendOutcome(const RequestInput&)>;

// A named request. Logs under "<handle>::unifyCopilotClientRequest"; answers 1.
// With operationRequired, a missing operation fails with "callFucntion is null".
int unifyRequest(const RequestPolicy& policy, bool operationRequired, bool hasOperation, const SendFunction& send,
                 RequestIdMap& requests, kjs::Call& call);

// The generic call: the IPC method is the page's "action". Logs under
// "<handle>::copilotIpcAsyncCall", starting with "start reqeust"; answers 1.
int genericRequest(const RequestPolicy& policy, const SendFunction& send, RequestIdMap& requests, kjs::Call& call);

// The record of a generic call: method = the action; "data" the text (or the JSON
// object when dataAsObject), "source", and "ext" as a JSON object.
mirelo::VIraduzuIpcArg ipcArg(const RequestInput& input, bool dataAsObject);
// How the record travels to a proxy's generic call.
QGenericArgument ipcArgument(const mirelo::VIraduzuIpcArg& arg);

// One answer for the request under taskId; logs under "<handle>::onHandleResponseResult".
void deliverResponse(const QString& handleName, RequestIdMap& requests, const QString& taskId,
                     const mirelo::VIraduzuIpcResult& result);

} // namespace ipccore
