#pragma once

// The one send-and-answer path of the module: reading a request from the page's JSON
// object as its row says (kipcmethodtable.h), sending it through a proxy, keeping the page
// callback under the task id, and delivering every answer (streamed or final) to its own
// request's callback. The four IPC API handles, the chat sessions and a copilot's session
// list and history each hold one RequestCore; only the words of their log lines differ
// (AnswerWording).

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <orvlite/jscore.h>
#include <sornavel/sornavel.h>

#include "ipcapi/kipcmethodtable.h"
#include "jsobject/kjscall.h"

namespace ipccore {

// The slot every handle names when it sends.
QString responseSlot();
// A row's IPC method as a text; the same shared text for every request of a table's row.
QString ipcMethodText(const ipcmethods::Row& row);

enum class ArgsCheck {
    Standard, // "empty this" / "empty param" / "empty json obj"
    JsonArgs, // KJSApiUtil::isJsonArgs
};

// How one family's handle reads its requests; each row says how its own travels.
struct RequestPolicy
{
    QString handleName; // e.g. "VIraduzuIpcClientApiHandle"
    ArgsCheck check;
    ipcmethods::Data data; // how a call without a row reads "data"
    QString noProxyText;
    // A call without a row fails with "callFucntion is null" (else with noProxyText).
    bool rowRequired = false;
    // The requests belong to the key the object carries (its user data), which names
    // whose requests dropOwnedBy drops.
    bool keyed = false;
};

// One request as read from the page.
struct RequestInput
{
    QString method;   // the row's IPC method, or the page's action
    QString action;
    QString dataText; // the text, or the data object as compact JSON text
    QVariantMap data;
    QString source;
    QVariantMap ext;

    QJsonObject dataObject() const { return QJsonObject::fromVariantMap(data); }
    QJsonObject extObject() const { return QJsonObject::fromVariantMap(ext); }
    // {"data", "source", "ext"} in the row's forms: "data" the text or the JSON object,
    // "ext" a JSON object or a JSON value holding it.
    QVariantMap params(const ipcmethods::Row& row) const;
    // The record of a generic call: method = the action, the params as the row says.
    mirelo::VIraduzuIpcArg record(const ipcmethods::Row& row) const { return {action, params(row)}; }
};

// A family's send of one row: the task id, or none when there is no proxy to send it.
using SendFunction = std::function<std::optional<QString>(const ipcmethods::Row&, const RequestInput&)>;

// How one family words the lines of its answers. Each text may hold {task} (the task
// id), {result} (the answer as JSON text), {code} and {message} (a failed answer's).
struct AnswerWording
{
    QString func;          // qualified name of the answering slot
    QString received;      // info, first
    QString noTaskId;      // warning
    QString unknownTaskId; // warning: no request waits under the id
    QString failed;        // warning: the answer carries an error code
    QString finished;      // info: the answer is the request's last; empty, not written
    QString noCallback;    // warning: the request was sent without a callback
    bool taskIdInData = true; // the callback's data carries "task_id"

    // The IPC families' words, under "<handle>::onHandleResponseResult".
    static AnswerWording ofHandle(const QString& handleName);
};

// The requests waiting for answers, by task id, and the path both ways.
class RequestCore
{
public:
    explicit RequestCore(AnswerWording wording);

    // The page's request of a row. A generic row (no IPC method) logs under
    // "<handle>::copilotIpcAsyncCall", starting with "start reqeust", and sends the page's
    // "action"; a named row logs "start reqeust" under "<row's handle>::<method>", then
    // goes on as unify. Answers 1.
    int request(const RequestPolicy& policy, const ipcmethods::Row& row, const SendFunction& send, kjs::Call& call,
                const QString& owner = QString());
    // A named request without its start line, logging under
    // "<handle>::unifyCopilotClientRequest"; answers 1. Without a row it fails after
    // reading the call (policy.rowRequired).
    int unify(const RequestPolicy& policy, const ipcmethods::Row* row, const SendFunction& send, kjs::Call& call,
              const QString& owner = QString());

    // The send every path shares once it has read its request: the step sends and
    // answers the task id (and logs it in its own words), or none without a proxy: then
    // the error is noProxyText; an empty id is the error "taskId is empty"; otherwise the
    // callback waits under it (none waits for a request answered to a slot of its own).
    struct Sent
    {
        QString taskId;
        QString error; // empty when the request went out
    };
    Sent send(const QString& noProxyText, const std::function<std::optional<QString>()>& step,
              const std::optional<PendingJsCallBack>& waiting, const QString& owner = QString());

    // Keeps the callback (empty for a request sent without one) until the request's last
    // answer; a repeated task id replaces the waiting callback. False, keeping nothing,
    // for an empty task id. Once closed it keeps nothing and answers true.
    bool wait(const QString& taskId, const PendingJsCallBack& callback, const QString& owner = QString());
    // The page destroyed the owner: its waiting requests are forgotten at once, their
    // callbacks revoked (their answers already queued to the page do not run).
    void dropOwnedBy(const QString& owner);
    // The page destroyed the object these requests belong to: every waiting request is
    // forgotten at once, its callback revoked, and nothing is kept from now on. Answers
    // still on their way are logged as unknown and dropped.
    void close();
    // One answer for the request under taskId: to its callback, as (true, "", data). A
    // failed answer or one with "msg_finished" is the last and removes the entry.
    void deliver(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

    int size() const { return int(m_waiting.size()); }
    bool isEmpty() const { return m_waiting.isEmpty(); }
    bool isWaiting(const QString& taskId) const { return m_waiting.contains(taskId); }

private:
    int readAndSend(const RequestPolicy& policy, const ipcmethods::Row* row, const QString& func, RequestInput input,
                    const SendFunction& send, kjs::Call& call, const QString& owner);
    void forget(const QString& taskId);
    // Finished requests' callbacks whose answers the core still holds queued to the page.
    void forgetAnswered();
    void revokeAnswered(const QString& owner, bool all);

    AnswerWording m_wording;
    bool m_linesShowResult = false;
    QMap<QString, PendingJsCallBack> m_waiting;
    // The owner of each waiting request that has one, by task id: most have none, so the
    // entries do not carry it.
    QHash<QString, QString> m_owners;
    // A finished request's callback (with its owner, or none), while the core holds its
    // last answers queued to the page (a web view's turns): a destroy revokes them too.
    struct Answered
    {
        QString owner;
        PendingJsCallBack callback;
    };
    QVector<Answered> m_answered;
    bool m_closed = false;
};

// A proxy made on first use.
template <class Proxy, class... Args>
Proxy* lazy(std::unique_ptr<Proxy>& proxy, Args&&... args)
{
    if (!proxy)
        proxy = std::make_unique<Proxy>(std::forward<Args>(args)...);
    return proxy.get();
}

// How a generic call's record travels to a proxy's generic call.
QGenericArgument ipcArgument(const mirelo::VIraduzuIpcArg& arg);

} // namespace ipccore
