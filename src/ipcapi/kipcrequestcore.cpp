#include "kipcrequestcore.h"

#include <QHash>
#include <QJsonObject>

#include <orvlite/kjsapiutil.h>

#include "client/ipcmethodnames.h"
#include "copilot/copilotutils.h"
#include "host/kailog.h"
#include "jsobject/kjsdelivery.h"

#include <algorithm>

namespace ipccore {

namespace {

// Callers return 1 on false without adding an error text of their own.
bool checkArguments(ArgsCheck check, kjs::Call& call)
{
    if (check == ArgsCheck::Standard)
        return kjs::checkStandardArgs(call.object(), call.arguments(), call.errorValue());
    return call.jsonArgs();
}

// "data" as the row's form, then "source" and "ext". False after writing the failure.
bool readPayload(ipcmethods::Data form, kjs::Call& call, RequestInput& input)
{
    using ipcmethods::Data;
    if (form == Data::Text || form == Data::JsonText) {
        input.dataText = call.jsonText(QStringLiteral("data"));
        if (input.dataText.isEmpty()) {
            call.fail(QStringLiteral("data param is empty"));
            return false;
        }
        if (form == Data::JsonText)
            input.data = JsonHelper::convertStringToQJson(input.dataText).toVariantMap();
    } else {
        const bool present = call.jsonObject(QStringLiteral("data"), &input.data);
        input.dataText = KJSApiUtil::convertQVariantMapToJsonString(input.data);
        if (!present) {
            if (form != Data::OptionalObject) {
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

// The wording's text with its {names} filled in one pass (a value is never read again).
QString filled(const QString& text, const QMap<QString, QString>& values)
{
    // With task = 7, "taskId {task}: {x}" becomes "taskId 7: {x}": the first pair spans 7 to 12
    // and is replaced, the second has no value and is copied with its braces. An opening brace
    // without a closing one ends the loop, and the rest is appended unchanged.
    QString out;
    int from = 0;
    while (from < text.size()) {
        const int open = text.indexOf(QLatin1Char('{'), from);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        const auto value = values.constFind(text.mid(open + 1, close - open - 1));
        out += text.mid(from, open - from);
        out += value != values.constEnd() ? *value : text.mid(open, close - open + 1);
        from = close + 1;
    }
    return out + text.mid(from);
}

} // namespace

// None of these texts contains {result}, so a core with this wording skips the JSON conversion on
// delivery. {code} and {message} have values only in the line for a failed answer; elsewhere they
// would be printed literally.
AnswerWording AnswerWording::ofHandle(const QString& handleName)
{
    AnswerWording wording;
    wording.func = ailog::qualified(handleName, "onHandleResponseResult");
    wording.received = QStringLiteral("response request");
    wording.noTaskId = QStringLiteral("taskId is empty");
    wording.unknownTaskId = QStringLiteral("requestId is not in m_requestIdJsCallBack");
    wording.failed = QStringLiteral("fail to request, errorCode: {code}, errorMessage: {message}");
    wording.finished = QStringLiteral("response is finished");
    wording.noCallback = QStringLiteral("jsCallBackFunc is empty");
    return wording;
}

RequestCore::RequestCore(AnswerWording wording) : m_wording(std::move(wording))
{
    // Whoever waits for answers may be answered through a queued slot: the type is known
    // by then.
    static const int answerType = qRegisterMetaType<mirelo::VIraduzuIpcResult>("mirelo::VIraduzuIpcResult");
    (void)answerType;
    // The answer's JSON text costs as much as the rest of a delivery: made only for wordings
    // that show it.
    const QLatin1String result("{result}");
    for (const QString* text : {&m_wording.received, &m_wording.noTaskId, &m_wording.unknownTaskId,
                                &m_wording.failed, &m_wording.finished, &m_wording.noCallback})
        m_linesShowResult = m_linesShowResult || text->contains(result);
}

QString responseSlot()
{
    return QStringLiteral("onHandleResponseResult");
}

QString ipcMethodText(const ipcmethods::Row& row)
{
    // One text per IPC method of the tables, made once and only read after: the record a
    // channel keeps of each waiting request then shares it instead of holding a copy. Keyed
    // by the method's characters, which every copy of a row points to.
    static const QHash<const char*, QString> texts = [] {
        QHash<const char*, QString> made;
        for (const ipcmethods::Row& r : ipcmethods::kRows)
            if (r.ipcMethod)
                made.insert(r.ipcMethod, QString::fromLatin1(r.ipcMethod));
        return made;
    }();
    const auto it = texts.constFind(row.ipcMethod);
    return it != texts.cend() ? *it : QString::fromLatin1(row.ipcMethod);
}

int RequestCore::request(const RequestPolicy& policy, const ipcmethods::Row& row, const SendFunction& send,
                         kjs::Call& call, const QString& owner)
{
    if (row.ipcMethod) {
        ailog::info(ailog::qualified(QLatin1String(row.handle), row.method), QStringLiteral("start reqeust"));
        return unify(policy, &row, send, call, owner);
    }
    const QString func = ailog::qualified(policy.handleName, "copilotIpcAsyncCall");
    ailog::info(func, QStringLiteral("start reqeust"));
    if (!checkArguments(policy.check, call))
        return 1;
    RequestInput input;
    input.action = call.jsonText(QStringLiteral("action"));
    if (input.action.isEmpty())
        return call.fail(QStringLiteral("action param is empty"));
    return readAndSend(policy, &row, func, std::move(input), send, call, owner);
}

int RequestCore::unify(const RequestPolicy& policy, const ipcmethods::Row* row, const SendFunction& send,
                       kjs::Call& call, const QString& owner)
{
    if (!checkArguments(policy.check, call))
        return 1;
    return readAndSend(policy, row, ailog::qualified(policy.handleName, "unifyCopilotClientRequest"), RequestInput(),
                       send, call, owner);
}

int RequestCore::readAndSend(const RequestPolicy& policy, const ipcmethods::Row* row, const QString& func,
                             RequestInput input, const SendFunction& send, kjs::Call& call, const QString& owner)
{
    if (!call.json())
        return call.fail(QStringLiteral("argsJson is null"));
    if (!readPayload(row ? row->data : policy.data, call, input))
        return 1;
    if (input.action.isEmpty())
        ailog::info(func, {L"data: ", input.dataText, L", source: ", input.source, L", ext: ", ailog::json(input.ext)});
    else
        ailog::info(func, {L"action: ", input.action, L", data: ", input.dataText, L", source: ", input.source,
                           L", ext: ", ailog::json(input.ext)});
    if (!row)
        return call.fail(policy.rowRequired ? QStringLiteral("callFucntion is null") : policy.noProxyText);
    input.method = row->ipcMethod ? ipcMethodText(*row) : input.action;
    const Sent sent = this->send(
        policy.noProxyText,
        [&]() -> std::optional<QString> {
            const std::optional<QString> taskId = send(*row, input);
            if (taskId)
                ailog::info(func, QStringLiteral("taskId: %1").arg(*taskId));
            return taskId;
        },
        call.pendingCallback(1), owner);
    if (!sent.error.isEmpty())
        return call.fail(sent.error);
    call.ok({{QStringLiteral("task_id"), sent.taskId}});
    return 1;
}

RequestCore::Sent RequestCore::send(const QString& noProxyText, const std::function<std::optional<QString>()>& step,
                                    const std::optional<PendingJsCallBack>& waiting, const QString& owner)
{
    const std::optional<QString> taskId = step();
    if (!taskId)
        return {QString(), noProxyText};
    if (taskId->isEmpty() || (waiting && !wait(*taskId, *waiting, owner)))
        return {*taskId, QStringLiteral("taskId is empty")};
    return {*taskId, QString()};
}

// False only for an empty task id, which could never be matched to an answer.
bool RequestCore::wait(const QString& taskId, const PendingJsCallBack& callback, const QString& owner)
{
    if (taskId.isEmpty())
        return false;
    // After close() the request still counts as sent, but nothing is stored; its answer then takes
    // the unknown task id path in deliver().
    if (m_closed)
        return true;
    m_waiting.insert(taskId, callback);
    // A task id seen before gets its callback replaced, so an old owner must go too, or dropping
    // that owner would remove the new callback.
    if (owner.isEmpty())
        m_owners.remove(taskId);
    else
        m_owners.insert(taskId, owner);
    return true;
}

void RequestCore::forget(const QString& taskId)
{
    m_waiting.remove(taskId);
    m_owners.remove(taskId);
}

void RequestCore::close()
{
    m_closed = true;
    for (PendingJsCallBack& waiting : m_waiting)
        waiting.revoke();
    m_waiting.clear();
    m_owners.clear();
    revokeAnswered(QString(), true);
}

void RequestCore::dropOwnedBy(const QString& owner)
{
    for (auto it = m_owners.begin(); it != m_owners.end();) {
        if (it.value() == owner) {
            const auto waiting = m_waiting.find(it.key());
            if (waiting != m_waiting.end()) {
                waiting->revoke();
                m_waiting.erase(waiting);
            }
            it = m_owners.erase(it);
        } else {
            ++it;
        }
    }
    revokeAnswered(owner, false);
}

QVariantMap RequestInput::params(const ipcmethods::Row& row) const
{
    using ipcmethods::Data;
    const bool dataAsText = row.data == Data::Text || row.data == Data::ObjectText;
    return ipcmethod::requestParams(dataAsText ? QVariant(dataText) : QVariant(dataObject()), source,
                                    row.ext == ipcmethods::Ext::Value ? QVariant(QJsonValue(extObject()))
                                                                      : QVariant(extObject()));
}

// QGenericArgument holds only a pointer to arg, so arg must outlive the invocation it is used in.
QGenericArgument ipcArgument(const mirelo::VIraduzuIpcArg& arg)
{
    return QGenericArgument("const mirelo::VIraduzuIpcArg&", &arg);
}

void RequestCore::deliver(const QString& taskId, const mirelo::VIraduzuIpcResult& result)
{
    const AnswerWording& w = m_wording;
    QMap<QString, QString> values{{QStringLiteral("task"), taskId}};
    const auto line = [&values](const QString& text) { return filled(text, values); };
    // A wording's {result} is the answer's JSON text, a payload of the line cut as any.
    const auto log = [&](void (*write)(const QString&, std::initializer_list<ailog::Piece>), const QString& text) {
        const int at = m_linesShowResult ? text.indexOf(QLatin1String("{result}")) : -1;
        if (at < 0)
            return write(w.func, {line(text)});
        const QString before = line(text.left(at));
        const QString after = line(text.mid(at + 8));
        write(w.func, {before, ailog::json(result.values), after});
    };
    log(&ailog::info, w.received);
    forgetAnswered();
    if (taskId.isEmpty()) {
        log(&ailog::warning, w.noTaskId);
        return;
    }
    const auto found = m_waiting.constFind(taskId);
    if (found == m_waiting.constEnd()) {
        log(&ailog::warning, w.unknownTaskId);
        return;
    }
    // A copy: the callback may start new requests and so change the map.
    const PendingJsCallBack pending = *found;
    QString errorCode;
    QString errorMessage;
    const bool failed = !copilotutils::checkIpcResult(result, &errorCode, &errorMessage);
    const bool finished = failed || result.values.value(QStringLiteral("msg_finished")).toBool();
    if (failed) {
        values.insert(QStringLiteral("code"), errorCode);
        values.insert(QStringLiteral("message"), errorMessage);
        log(&ailog::warning, w.failed);
    }
    const QString owner = m_owners.value(taskId);
    // A finished request goes whether or not there is a callback to call.
    if (finished) {
        if (!w.finished.isEmpty())
            log(&ailog::info, w.finished);
        forget(taskId);
    }
    if (!kjs::delivery::requestAnswer.reaches(pending)) {
        log(&ailog::warning, w.noCallback);
        return;
    }
    kjs::deliver(pending, true, QString(),
                 w.taskIdInData ? copilotutils::ipcResultData(result, {{QStringLiteral("task_id"), taskId}})
                                : copilotutils::ipcResultData(result),
                 kjs::delivery::requestAnswer);
    // Forgotten, but its answers may wait in the core's queue to the page: kept until they
    // ran, so that a destroy still revokes them.
    if (finished && !m_closed && pending.hasQueuedCalls())
        m_answered.append({owner, pending});
}

void RequestCore::forgetAnswered()
{
    m_answered.erase(std::remove_if(m_answered.begin(), m_answered.end(),
                                    [](const Answered& a) { return !a.callback.hasQueuedCalls(); }),
                     m_answered.end());
}

void RequestCore::revokeAnswered(const QString& owner, bool all)
{
    for (int i = m_answered.size() - 1; i >= 0; --i) {
        if (all || m_answered.at(i).owner == owner) {
            m_answered[i].callback.revoke();
            m_answered.removeAt(i);
        }
    }
}

} // namespace ipccore
