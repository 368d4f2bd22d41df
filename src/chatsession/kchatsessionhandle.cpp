#include "kchatsessionhandle.h"

#include <QCoreApplication>

#include <orvlite/kjsapiutil.h>

#include "copilot/copilotutils.h"
#include "host/kailog.h"
#include "jsobject/kjsonvalue.h"

using namespace copilotutils;

namespace {

const ailog::ClassFuncs func(QStringLiteral("KChatSessionHandle"));

// The chat session id the service put into the "data" text of an establishment answer.
QString parseChatSessionId(const mirelo::VIraduzuIpcResult& result)
{
    const QString name = QStringLiteral("`anonymous-namespace'::parseChatSessionId");
    // Missing data, text that yields no JSON object and an absent id all give an empty string, so
    // the establishment signal then carries an empty id although the request succeeded.
    const QVariant data = result.values.value(QStringLiteral("data"));
    if (!data.isValid() || data.isNull()) {
        ailog::warning(name, QStringLiteral("data of copilotIpcResult is null"));
        return QString();
    }
    const QJsonObject object = JsonHelper::convertStringToQJson(data.toString());
    if (object.isEmpty()) {
        ailog::warning(name, QStringLiteral("fail to JsonHelper::convertStringToQJson"));
        return QString();
    }
    // Going through QVariant also turns a numeric id into text, where QJsonValue::toString() would
    // give an empty string.
    return object.value(QStringLiteral("chat_sess_id")).toVariant().toString();
}

// The messages' answers, in the chat session's own words.
ipccore::AnswerWording messageWording(const QString& prefix)
{
    // The prefix is put in now, while {task} and {result} stay as placeholders to be filled for
    // each answer.
    ipccore::AnswerWording wording;
    wording.func = func("onHandleResponseResult");
    wording.received = prefix + QStringLiteral(", taskId: {task}, result: {result}");
    wording.noTaskId = prefix + QStringLiteral(", errorMsg: taskId is empty");
    wording.unknownTaskId = prefix + QStringLiteral(", errorMsg: requestId is not in m_requestIdJsCallBack");
    wording.failed = prefix + QStringLiteral(", taskId: {task}, fail to request");
    wording.finished = prefix + QStringLiteral(", taskId: {task}, response is finished");
    wording.noCallback = prefix + QStringLiteral(", errorMsg: jsCallBackFunc is empty");
    return wording;
}

} // namespace

// m_requests gets its log wording from prefix(), which reads the copilot id and the session key;
// both must stay declared before it in the class, since members are initialised in declaration
// order.
KChatSessionHandle::KChatSessionHandle(const QString& copilotId, const QVariantMap& params, QObject* parent)
    : QObject(parent),
      m_copilotId(copilotId),
      m_chatSessionKey(QStringLiteral("chatsession_%1").arg(createCompactUuid())),
      m_params(params),
      m_requests(messageWording(prefix()))
{
}

// The proxy is a child: it goes with this object and closes a session still open.
KChatSessionHandle::~KChatSessionHandle() = default;

QString KChatSessionHandle::prefix() const
{
    return ailog::chatSessionPrefix(m_copilotId, m_chatSessionKey);
}

int KChatSessionHandle::establishChatSession(kjs::Call& call)
{
    const QString name = func("establishChatSession");
    ailog::info(name, prefix());
    if (!call.jsonArgs())
        return 1;
    if (!call.json())
        return call.fail(QStringLiteral("argsJson is null"));
    QVariantMap platformMap;
    if (!call.jsonObject(QStringLiteral("platform_info"), &platformMap))
        return call.fail(QStringLiteral("%1 param is null").arg(QStringLiteral("platform_info")));
    QJsonObject platformInfo = QJsonObject::fromVariantMap(platformMap);

    if (!m_copilotClientSessionProxy)
        m_copilotClientSessionProxy = new DErazeviVerezoSessionProxy(this, QString());

    fillPlatformInfo(platformInfo);
    QJsonObject request;
    request.insert(QStringLiteral("sess_type"), getSessionType(m_copilotId));
    request.insert(QStringLiteral("scenes"), getSessionScenesJson(m_copilotId));
    request.insert(QStringLiteral("platform_info"), platformInfo);
    const auto taskLine = [&](const QString& taskId) {
        return QStringLiteral("%1, taskId: %2, params: %3")
            .arg(prefix(), taskId, JsonHelper::convertQJsonToString(request));
    };
    const Sent sent = send(row("establishChatSession"), request, QStringLiteral("onEstablishChatSessionResult"),
                           QCoreApplication::applicationName(), taskLine, std::nullopt,
                           &m_chatSessionEstablishedTaskId);
    return sent.error.isEmpty() ? call.ok() : call.fail(sent.error);
}

int KChatSessionHandle::closeChatSession(kjs::Call& call)
{
    const ipcmethods::Row& close = row("closeChatSession");
    ailog::info(func("closeChatSession"), prefix());
    if (m_copilotClientSessionProxy && m_chatSessionEstablishedTaskId.isEmpty()) {
        // No establishment on record (it failed or never went out): the close answer would
        // be refused and the page never hear of it, so it is told now and nothing is sent.
        const QString errorText =
            QStringLiteral("m_chatSessionEstablishedTaskId is empty, chat session is not been established");
        ailog::warning(func("closeChatSession"), QStringLiteral("%1, errorMsg: %2").arg(prefix(), errorText));
        return call.fail(errorText);
    }
    const Sent sent = send(close, QJsonObject(), QStringLiteral("onCloseChatSessionCallback"),
                           QCoreApplication::applicationName(), prefixedTaskLine(), std::nullopt,
                           &m_chatSessionClosedTaskId);
    return sent.error.isEmpty() ? call.ok() : call.fail(sent.error);
}

void KChatSessionHandle::closeForGoneView()
{
    send(row("closeChatSession"), QJsonObject(), QString(), QCoreApplication::applicationName(), prefixedTaskLine(),
         std::nullopt, &m_chatSessionClosedTaskId);
}

void KChatSessionHandle::detachFromPage()
{
    m_detached = true;
    m_requests.close();
    emit sigDetachedFromPage();
}

int KChatSessionHandle::request(const ipcmethods::Row& row, kjs::Call& call)
{
    // chatMsgComment alone writes its task id after the session's prefix.
    const bool prefixed = &row == ipcmethods::find(ipcmethods::kChatSessionRows, "chatMsgComment");
    return sendMessage(row, prefixed ? prefixedTaskLine() : plainTaskLine(), call);
}

const ipcmethods::Row& KChatSessionHandle::row(const char* method)
{
    return *ipcmethods::find(ipcmethods::kChatSessionRows, method);
}

KChatSessionHandle::TaskLine KChatSessionHandle::prefixedTaskLine() const
{
    return [this](const QString& taskId) { return QStringLiteral("%1, taskId: %2").arg(prefix(), taskId); };
}

KChatSessionHandle::TaskLine KChatSessionHandle::plainTaskLine()
{
    return [](const QString& taskId) { return QStringLiteral("taskId: %1").arg(taskId); };
}

KChatSessionHandle::Sent KChatSessionHandle::send(const ipcmethods::Row& row, const QJsonObject& data,
                                                  const QString& slot, const QString& source, const TaskLine& taskLine,
                                                  const std::optional<PendingJsCallBack>& waiting, QString* taskIdOut)
{
    const QString name = ailog::qualified(QLatin1String(row.handle), row.method);
    const auto step = [&]() -> std::optional<QString> {
        if (!m_copilotClientSessionProxy)
            return std::nullopt;
        // A close without a slot reaches nobody.
        const QString taskId = m_copilotClientSessionProxy->send(ipccore::ipcMethodText(row), data,
                                                                 slot.isEmpty() ? nullptr : this, slot, source,
                                                                 QJsonObject());
        if (taskIdOut)
            *taskIdOut = taskId;
        ailog::info(name, taskLine(taskId));
        return taskId;
    };
    const Sent sent = m_requests.send(
        QStringLiteral("m_copilotClientSessionProxy is null, chat session is not been established"), step, waiting);
    if (!sent.error.isEmpty())
        ailog::warning(name, QStringLiteral("%1, errorMsg: %2").arg(prefix(), sent.error));
    return sent;
}

int KChatSessionHandle::sendMessage(const ipcmethods::Row& row, const TaskLine& taskLine, kjs::Call& call)
{
    const QString name = ailog::qualified(QLatin1String(row.handle), row.method);
    ailog::info(name, prefix());
    if (!call.jsonArgs())
        return 1;
    const QString data = call.jsonText(QStringLiteral("data"));
    if (data.isEmpty()) {
        const QString errorText = QStringLiteral("data param is empty");
        ailog::warning(name, QStringLiteral("%1, errorMsg: %2").arg(prefix(), errorText));
        call.fail(errorText);
        return 1;
    }
    const QString source = call.jsonText(QStringLiteral("source"));
    ailog::info(name, {prefix(), L", data: ", data, L", source: ", source});
    const Sent sent = send(row, JsonHelper::convertStringToQJson(data), QStringLiteral("onHandleResponseResult"),
                           source, taskLine, call.pendingCallback(1));
    if (sent.error.isEmpty())
        call.ok({{QStringLiteral("task_id"), sent.taskId}});
    else
        call.fail(sent.error);
    return 1;
}

QString KChatSessionHandle::chatSessionId()
{
    return m_copilotClientSessionProxy ? m_copilotClientSessionProxy->getChatSessionId() : QString();
}

int KChatSessionHandle::getChatSessionId(kjs::Call& call)
{
    return call.ok({{QStringLiteral("chat_sess_id"), chatSessionId()}});
}

bool KChatSessionHandle::acceptsAnswer(const QString& name, const QString& taskId,
                                       const mirelo::VIraduzuIpcResult& result, const QString& expectedTaskId,
                                       const char* expectedField) const
{
    ailog::info(name, {prefix(), L", taskId: ", taskId, L", result: ", ailog::json(result.values)});
    // Both answers need an established session; each must carry its own request's task id.
    QString errorText;
    if (taskId.isEmpty())
        errorText = QStringLiteral("taskId is empty");
    else if (m_chatSessionEstablishedTaskId.isEmpty())
        errorText = QStringLiteral("m_chatSessionEstablishedTaskId is empty");
    else if (taskId != expectedTaskId)
        errorText = QStringLiteral("%1 is not same with taskId of responsed").arg(QLatin1String(expectedField));
    else if (m_detached)
        errorText = QStringLiteral("copilot has been destroyed");
    if (errorText.isEmpty())
        return true;
    ailog::warning(name, QStringLiteral("%1, errorMsg: %2").arg(prefix(), errorText));
    return false;
}

void KChatSessionHandle::onEstablishChatSessionResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result)
{
    const QString name = func("onEstablishChatSessionResult");
    if (!acceptsAnswer(name, taskId, result, m_chatSessionEstablishedTaskId, "m_chatSessionEstablishedTaskId"))
        return;
    QString errorCode;
    QString errorMessage;
    QString chatSessionId;
    if (checkIpcResult(result, &errorCode, &errorMessage)) {
        chatSessionId = parseChatSessionId(result);
    } else {
        ailog::warning(name, QStringLiteral("%1, fail to establishChatSession").arg(prefix()));
        // Clearing the id makes closeChatSession() report that no session is established, and a
        // repeat of this answer is refused. The signal below still goes out, with an empty session
        // id and the error texts, so the page learns of the failure.
        m_chatSessionEstablishedTaskId.clear();
    }
    emit sigChatSessionEstablisted({{QStringLiteral("task_id"), taskId},
                                    {QStringLiteral("chat_sess_id"), chatSessionId},
                                    {QStringLiteral("error_code"), errorCode},
                                    {QStringLiteral("error_message"), errorMessage}});
}

void KChatSessionHandle::onCloseChatSessionCallback(const QString& taskId, const mirelo::VIraduzuIpcResult& result)
{
    const QString name = func("onCloseChatSessionCallback");
    if (!acceptsAnswer(name, taskId, result, m_chatSessionClosedTaskId, "m_chatSessionClosedTaskId"))
        return;
    // The error texts aren't needed here, since the signal carries the answer's own data. A failed
    // close is signalled too, and its cleared id makes a repeat of the same answer fail the check.
    if (!checkIpcResult(result, nullptr, nullptr)) {
        ailog::warning(name, QStringLiteral("%1, fail to closeChatSession").arg(prefix()));
        m_chatSessionClosedTaskId.clear();
    }
    emit sigChatSessionClosed(ipcResultData(result));
}

void KChatSessionHandle::onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result)
{
    // Answers of all four message kinds arrive here; the task id tells them apart.
    m_requests.deliver(taskId, result);
}
