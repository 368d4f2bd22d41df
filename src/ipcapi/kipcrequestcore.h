#pragma once

// The one send-and-answer path of the module: reading a request from the page's JSON
// object, sending it through a proxy, keeping the page callback under the task id, and
// delivering every answer (streamed or final) to its own request's callback. The four IPC
// API handles, the chat sessions and a copilot's session list and history each hold one
// RequestCore; only the words of their log lines differ (AnswerWording).

#include <functional>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <orvlite/jscore.h>
#include <sornavel/sornavel.h>

#include "jsobject/kjscall.h"

namespace ipccore {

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

    // A named request. Logs under "<handle>::unifyCopilotClientRequest"; answers 1.
    // With operationRequired, a missing operation fails with "callFucntion is null". The
    // owner (e.g. a chat session key) names whose requests dropOwnedBy drops.
    int unifyRequest(const RequestPolicy& policy, bool operationRequired, bool hasOperation,
                     const SendFunction& send, kjs::Call& call, const QString& owner = QString());
    // The generic call: the IPC method is the page's "action". Logs under
    // "<handle>::copilotIpcAsyncCall", starting with "start reqeust"; answers 1.
    int genericRequest(const RequestPolicy& policy, const SendFunction& send, kjs::Call& call,
                       const QString& owner = QString());

    // The send step every family shares once it has read its request: without a proxy
    // the error is noProxyText; the family's step sends and answers the task id (and logs
    // it in its own words); an empty one is the error "taskId is empty"; otherwise the
    // callback of argument 2 waits under it.
    struct Sent
    {
        QString taskId;
        QString error; // empty when the request went out
    };
    Sent send(bool hasProxy, const QString& noProxyText, const std::function<QString()>& step, kjs::Call& call,
              const QString& owner = QString());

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
    int finishSend(const QString& func, const QString& taskId, kjs::Call& call, const QString& owner);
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

// The process's handle of class T: made on first use as a child of the application object
// (with the answers' type registered for queued slots); null without an application.
template <class T>
T* applicationHandle()
{
    static QPointer<T> handle;
    if (!handle && QCoreApplication::instance()) {
        qRegisterMetaType<mirelo::VIraduzuIpcResult>("mirelo::VIraduzuIpcResult");
        handle = new T(QCoreApplication::instance());
    }
    return handle;
}

// What each single-proxy IPC API handle holds besides its own QObject class and slot: its
// proxy, made on first use, and its request core.
template <class Proxy>
class ProxyRequests
{
protected:
    explicit ProxyRequests(const QString& handleName) : m_requests(AnswerWording::ofHandle(handleName)) {}

    // The proxy, made from the arguments on first use.
    template <class... Args>
    Proxy* lazyProxy(Args&&... args)
    {
        if (!m_proxy)
            m_proxy = std::make_unique<Proxy>(std::forward<Args>(args)...);
        return m_proxy.get();
    }

    std::unique_ptr<Proxy> m_proxy;
    RequestCore m_requests;
};

// "<handle>::<name>", "start reqeust": the first line of a page's named request.
void logStart(const QString& handleName, const QString& name);

// Declares a handle's named request `name`: the page's method of that name, sent through
// the proxy operation of the same name by the handle's startRequest.
#define TESSIVANE_IPC_REQUEST(Proxy, name)                                                                      \
    int name(kjs::Call& call) { return startRequest(QStringLiteral(#name), &Proxy::name, call); }

// The record of a generic call: method = the action; "data" the text (or the JSON
// object when dataAsObject), "source", and "ext" as a JSON object.
mirelo::VIraduzuIpcArg ipcArg(const RequestInput& input, bool dataAsObject);
// How the record travels to a proxy's generic call.
QGenericArgument ipcArgument(const mirelo::VIraduzuIpcArg& arg);

} // namespace ipccore
