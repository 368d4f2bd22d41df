// Session list and message history of a copilot instance.

#include "viraduzuhandle.h"

#include <QJsonObject>

#include <hostapp/icopilotmanager.h>
#include <orvlite/kjsapiutil.h>

#include "client/derazeviverezorequestproxy.h"
#include "client/viraduzumsghistoryproxy.h"
#include "copilot/copilotutils.h"
#include "host/kailog.h"

using namespace copilotutils;

namespace {

const ailog::ClassFuncs func(QStringLiteral("VIraduzuHandle"));

} // namespace

// Sets *status to 1 before the first check, so each false return leaves the caller a status it can
// return unchanged. *map is filled before "data" is checked; *source is filled only once "data"
// has been found not empty.
bool VIraduzuHandle::readHistoryArgs(const QString& name, kjs::Call& call, QVariantMap* map, QString* data,
                                     QString* source, int* status)
{
    ailog::info(name, ailog::copilotPrefix(m_copilotId));
    *status = 1;
    if (!call.jsonArgs())
        return false;
    *map = call.jsonMap();
    // "data" must be JSON text; an object member reads as empty.
    *data = call.jsonText(QStringLiteral("data"));
    if (data->isEmpty()) {
        // The text comes out as "data param is empty". What fail() returns is dropped, since the
        // status is already in *status.
        call.fail(QStringLiteral("%1 param is empty").arg(QStringLiteral("data")));
        return false;
    }
    *source = call.jsonText(QStringLiteral("source"));
    ailog::info(name, {ailog::copilotPrefix(m_copilotId), L", data: ", *data, L", source: ", *source});
    return true;
}

// The row supplies the log name and the IPC method text, the step does the actual sending. The
// task id the step returns passes through the request core; the answer slot later hands a task id
// to the same core, which is how an answer finds its callback.
int VIraduzuHandle::historyRequest(const ipcmethods::Row& row, ipccore::RequestCore& requests,
                                   const QString& noProxyText, const HistoryStep& step, kjs::Call& call)
{
    const QString name = ailog::qualified(QLatin1String(row.handle), row.method);
    QVariantMap map;
    QString data;
    QString source;
    int status = 1;
    if (!readHistoryArgs(name, call, &map, &data, &source, &status))
        return status;
    const QString method = ipccore::ipcMethodText(row);
    // The lambda borrows this frame's locals by reference, so it must run before this function
    // returns and must not be stored. The step's text is wrapped in an optional that holds a value
    // even when the task id is empty.
    const ipccore::RequestCore::Sent sent = requests.send(
        noProxyText, [&]() -> std::optional<QString> { return step(name, method, data, source); },
        call.pendingCallback(1));
    if (!sent.error.isEmpty()) {
        ailog::warning(name, QStringLiteral("%1, errorMsg: %2").arg(ailog::copilotPrefix(m_copilotId), sent.error));
        return call.fail(sent.error);
    }
    return call.ok();
}

int VIraduzuHandle::getUserSessList(kjs::Call& call)
{
    // Made before the checks: the proxy asks for its channel only when it first sends.
    if (!m_copilotClientRequestProxy)
        m_copilotClientRequestProxy.reset(new DErazeviVerezoRequestProxy(QString()));
    // Runs only after the proxy was made above, so it uses the pointer without a test. The page's
    // "data" is parsed, rebuilt together with the copilot id and turned back into text, because
    // this proxy is given the request as text.
    const auto step = [this](const QString& name, const QString& method, const QString& data, const QString& source) {
        const QString request = JsonHelper::convertQJsonToString(
            buildSessionListRequest(JsonHelper::convertStringToQJson(data), m_copilotId));
        const QString taskId = m_copilotClientRequestProxy->send(
            method, request, this, QStringLiteral("onGetUserSessListCallback"), source, QJsonObject());
        // The values go through one arg() call with several arguments, so a "%1" inside the
        // request's JSON stays as it is; chained arg() calls could replace it.
        ailog::info(name, QStringLiteral("%1, taskId: %2, params: %3")
                              .arg(ailog::copilotPrefix(m_copilotId), taskId, request));
        return taskId;
    };
    // The result of find() is dereferenced at once, so kCopilotRows must keep a row under exactly
    // this name.
    return historyRequest(*ipcmethods::find(ipcmethods::kCopilotRows, "getUserSessList"), m_getUserSessListJsCb,
                          QStringLiteral("m_copilotClientRequestProxy is null"), step, call);
}

// Unlike the session list, the parsed "data" is sent without a rebuild and only the task id is
// logged. Its answers go through a request core of their own, so they are never looked up among
// the session list's callbacks.
int VIraduzuHandle::reportSessMsgHistory(kjs::Call& call)
{
    if (!m_copilotMsgHistoryProxy)
        m_copilotMsgHistoryProxy.reset(new VIraduzuMsgHistoryProxy(nullptr));
    const auto step = [this](const QString& name, const QString& method, const QString& data, const QString& source) {
        const QString taskId = m_copilotMsgHistoryProxy->send(method, JsonHelper::convertStringToQJson(data), this,
                                                              QStringLiteral("onReportSessMsgHistoryCallback"),
                                                              source, QJsonObject());
        ailog::info(name, QStringLiteral("%1, taskId: %2").arg(ailog::copilotPrefix(m_copilotId), taskId));
        return taskId;
    };
    return historyRequest(*ipcmethods::find(ipcmethods::kCopilotRows, "reportSessMsgHistory"),
                          m_reportSessMsgHistoryJsCb, QStringLiteral("m_copilotMsgHistoryProxy is null"), step, call);
}

// Goes through the copilot manager instead of a request core, so there is no task id and one
// member holds the callback: each call replaces the one before. The manager receives the whole
// argument map; "data" and "source" are read here only for the check and the log.
int VIraduzuHandle::getSessMsgHistory(kjs::Call& call)
{
    QVariantMap map;
    QString data;
    QString source;
    int status = 1;
    if (!readHistoryArgs(func("getSessMsgHistory"), call, &map, &data, &source, &status))
        return status;
    // Stored before the manager is asked, so an answer that comes back during that call already
    // finds it.
    m_getSessMsgHistoryJsCb = call.pendingCallback(1);
    if (ICopilotManager* manager = copilotManager())
        manager->getSessMsgHistory(m_copilotId, map, {this, QStringLiteral("onGetSessMsgHistoryCallback")});
    return call.ok();
}

void VIraduzuHandle::onGetUserSessListCallback(const QString& taskId, const mirelo::VIraduzuIpcResult& result)
{
    m_getUserSessListJsCb.deliver(taskId, result);
}

void VIraduzuHandle::onReportSessMsgHistoryCallback(const QString& taskId, const mirelo::VIraduzuIpcResult& result)
{
    m_reportSessMsgHistoryJsCb.deliver(taskId, result);
}

void VIraduzuHandle::onGetSessMsgHistoryCallback(const QVariantMap& result)
{
    const QString name = func("onGetSessMsgHistoryCallback");
    ailog::info(name, {ailog::copilotPrefix(m_copilotId), L", result: ", ailog::json(result)});
    // Asked separately so that an absent callback gets its own warning. The same rule is passed to
    // deliver() below, which keeps this test and the delivery in agreement.
    if (!kjs::delivery::historyAnswer.reaches(m_getSessMsgHistoryJsCb)) {
        ailog::warning(name, QStringLiteral("%1, m_getSessMsgHistoryJsCb is empty").arg(ailog::copilotPrefix(m_copilotId)));
        return;
    }
    deliver("onGetSessMsgHistoryCallback", m_getSessMsgHistoryJsCb, result, kjs::delivery::historyAnswer);
}
