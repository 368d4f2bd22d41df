#include "viraduzuhandle.h"

#include <QWidget>

#include <hostapp/icopilotmanager.h>
#include <hostapp/kcefviewmanager.h>
#include <hostapp/kcoreapplication.h>
#include <orvlite/kjsapiutil.h>

#include "chatsession/kchatsessionhandle.h"
#include "chatsession/kjobjchatsession.h"
#include "client/derazeviverezorequestproxy.h"
#include "client/viraduzumsghistoryproxy.h"
#include "copilot/copilotutils.h"
#include "host/kailog.h"

using namespace copilotutils;

namespace {

const ailog::ClassFuncs func(QStringLiteral("VIraduzuHandle"));
// A refusal is logged under the page's method of the copilot object.
const ailog::ClassFuncs objectFunc(QStringLiteral("KJObjCopilot"));

// Becomes the failure text the page receives: paraIsEmpty("bubble_id") gives "bubble_id para is
// empty". The quote and action methods use the shorter isEmpty wording instead, so the two are not
// interchangeable for a page that compares texts.
QString paraIsEmpty(const char* name)
{
    return QStringLiteral("%1 para is empty").arg(QLatin1String(name));
}

QString isEmpty(const char* name)
{
    return QStringLiteral("%1 is empty").arg(QLatin1String(name));
}

// The answers of the session list and of a reported history, in the copilot's words.
ipccore::AnswerWording historyWording(const QString& copilotId, const char* slot, const char* member)
{
    // Only the prefix and the member name are filled in here. The markers in braces, such as
    // {task} and {code}, stay in the strings as they are and go to the request core that way.
    const QString prefix = ailog::copilotPrefix(copilotId);
    const QString name = QLatin1String(member);
    ipccore::AnswerWording wording;
    wording.func = func(slot);
    wording.received = prefix + QStringLiteral(", taskId: {task}, result: {result}");
    wording.noTaskId = QStringLiteral("taskId is empty");
    wording.unknownTaskId = prefix + QStringLiteral(", requestId is not in ") + name;
    wording.failed = prefix + QStringLiteral(", fail to request, errorCode: {code}, errorMessage: {message}");
    wording.noCallback = prefix + QStringLiteral(", ") + name + QStringLiteral(" is empty");
    wording.taskIdInData = false;
    return wording;
}

} // namespace

// The id is made before delegating because the private constructor needs it finished several
// times: for the wording of both request cores and for m_copilotId. All of them must carry the
// same id.
VIraduzuHandle::VIraduzuHandle(const QVariantMap& params, QObject* parent)
    : VIraduzuHandle(QStringLiteral("copilot_%1").arg(createCompactUuid()), params, parent)
{
}

// The wordings are built from the copilotId argument and not from m_copilotId. Members are
// initialised in the order of their declaration, and both request cores are declared before
// m_copilotId, which does not exist yet at that point.
VIraduzuHandle::VIraduzuHandle(const QString& copilotId, const QVariantMap& params, QObject* parent)
    : QObject(parent),
      m_getUserSessListJsCb(historyWording(copilotId, "onGetUserSessListCallback", "m_getUserSessListJsCb")),
      m_reportSessMsgHistoryJsCb(
          historyWording(copilotId, "onReportSessMsgHistoryCallback", "m_reportSessMsgHistoryJsCb")),
      m_copilotId(copilotId),
      m_params(params)
{
    // Must run before the announcement: it adds "doc_id" to m_params, and the manager is given
    // m_params on the next line.
    monitorWebviewDestroy();
    createComponentCopilot(m_params);
}

// Members go in reverse order: parameters, id, callbacks (never called), the proxies,
// and last the chat session, whose proxy closes a session still open.
VIraduzuHandle::~VIraduzuHandle() = default;

void VIraduzuHandle::monitorWebviewDestroy()
{
    const QString viewId = m_params.value(QStringLiteral("view_id")).toString();
    if (viewId.isEmpty()) {
        ailog::warning(func("monitorWebviewDestroy"),
                       QStringLiteral("%1, %2 is empty").arg(ailog::copilotPrefix(m_copilotId), QStringLiteral("view_id")));
        return;
    }
    KCoreApplication* app = KCoreApplication::coreInstance();
    KCefViewManager* views = app ? app->getWebviewManager() : nullptr;
    QWidget* widget = views ? views->getWebviewWidget(viewId) : nullptr;
    if (!widget)
        return;
    widget->setProperty("copilot_id", m_copilotId);
    m_params.insert(QStringLiteral("doc_id"), widget->property("doc_id").toString());
    // Unique by the view remembered: Qt::UniqueConnection would walk every connection of
    // the view's destroyed signal, one per copilot on the view.
    if (m_monitoredView == widget)
        return;
    m_monitoredView = widget;
    connect(widget, &QObject::destroyed, this, &VIraduzuHandle::onWebviewDestory);
}

void VIraduzuHandle::createComponentCopilot(const QVariantMap& params)
{
    ailog::info(func("createComponentCopilot"), {ailog::copilotPrefix(m_copilotId), L", params: ", ailog::json(params)});
    if (ICopilotManager* manager = copilotManager())
        manager->createComponentCopilot(m_copilotId, params, {this, QStringLiteral("onReceiveQuestionCallback")});
}

void VIraduzuHandle::destroyComponentCopilot()
{
    ailog::info(func("destroyComponentCopilot"), ailog::copilotPrefix(m_copilotId));
    if (ICopilotManager* manager = copilotManager())
        manager->destroyComponentCopilot(m_copilotId, QVariantMap());
}

int VIraduzuHandle::destroy(kjs::Call&)
{
    ailog::info(func("destroy"), ailog::copilotPrefix(m_copilotId));
    // Detaching comes first so that anything the manager sends back while it destroys its side is
    // dropped and does not reach the page. The signal comes last, when the page is detached and
    // the manager has been told.
    detachFromPage();
    destroyComponentCopilot();
    emit sigCopilotDestroy(m_copilotId);
    return 0;
}

void VIraduzuHandle::onWebviewDestory()
{
    ailog::info(func("onWebviewDestory"), ailog::copilotPrefix(m_copilotId));
    // The step that destroy() does not have: the session is told that its view is gone. It comes
    // before detachFromPage, which also acts on the session. The pointer is null if the page never
    // asked for a chat session.
    if (m_chatSessionHandle)
        m_chatSessionHandle->closeForGoneView();
    detachFromPage();
    destroyComponentCopilot();
    emit sigCopilotDestroy(m_copilotId);
}

void VIraduzuHandle::detachFromPage()
{
    m_detached = true;
    // Revoked, not only let go: their answers already queued to the page do not run either.
    for (PendingJsCallBack& bubble : m_triggerBubbleJsCbs)
        bubble.revoke();
    m_triggerBubbleJsCbs.clear();
    for (PendingJsCallBack* stored : {&m_eventNotifyJsCb, &m_replyQuestionJsCb, &m_sceneNotifyJsCb,
                                      &m_getSessMsgHistoryJsCb, &m_quoteNotifyJsCb})
        stored->revoke();
    m_getUserSessListJsCb.close();
    m_reportSessMsgHistoryJsCb.close();
    if (m_chatSessionHandle)
        m_chatSessionHandle->detachFromPage();
}

int VIraduzuHandle::getChatSession(kjs::Call& call)
{
    if (m_chatSessionHandle)
        return call.fail(QStringLiteral("chatSession has been created"));
    QVariantMap params;
    if (!call.optionalJsonMap(&params))
        return 1;
    ailog::info(func("getChatSession"), {ailog::copilotPrefix(m_copilotId), L", params: ", ailog::json(params)});
    createChatSessionHandle(params);
    KJObjChatSession::handOut(call.result(), m_copilotId);
    return 0;
}

void VIraduzuHandle::createChatSessionHandle(const QVariantMap& params)
{
    m_chatSessionHandle.reset(new KChatSessionHandle(m_copilotId, params));
    if (m_detached)
        m_chatSessionHandle->detachFromPage();
    ailog::info(func("createChatSessionHandle"),
                {ailog::chatSessionPrefix(m_copilotId, m_chatSessionHandle->chatSessionKey()), L", params: ",
                 ailog::json(params)});
    // The manager learns the session proxy after every establishment attempt.
    connect(m_chatSessionHandle.data(), &KChatSessionHandle::sigChatSessionEstablisted, this,
            [this](const QVariantMap&) {
                ICopilotManager* manager = copilotManager();
                if (manager && m_chatSessionHandle)
                    manager->setChatSessionProxy(m_copilotId, m_chatSessionHandle->sessionProxy());
            });
}

int VIraduzuHandle::refuse(kjs::Call& call, const char* method, const QString& text) const
{
    ailog::warning(objectFunc(method),
                   QStringLiteral("%1, errorMsg: %2").arg(ailog::copilotPrefix(m_copilotId), text));
    return call.fail(text);
}

int VIraduzuHandle::registerEventNotify(kjs::Call& call)
{
    ailog::info(func("registerEventNotify"), ailog::copilotPrefix(m_copilotId));
    // Stored before the manager is asked, so an event raised during the registration itself
    // already finds its callback. A later registration replaces this one.
    m_eventNotifyJsCb = call.pendingCallback(0);
    if (ICopilotManager* manager = copilotManager())
        manager->registerEventNotify(m_copilotId, {this, QStringLiteral("onEventNotifyCallback")});
    return call.ok();
}

int VIraduzuHandle::registerReplyQuestionCb(kjs::Call& call)
{
    ailog::info(func("registerReplyQuestionCb"), ailog::copilotPrefix(m_copilotId));
    // No manager call is needed: the reply slot was already handed over in createComponentCopilot.
    m_replyQuestionJsCb = call.pendingCallback(0);
    return call.ok();
}

int VIraduzuHandle::receiveQuestion(kjs::Call& call)
{
    if (call.jsonText(QStringLiteral("bubble_id")).isEmpty())
        return refuse(call, "receiveQuestion", paraIsEmpty("bubble_id"));
    const QVariantMap params = call.jsonMap();
    ailog::info(func("receiveQuestion"), {ailog::copilotPrefix(m_copilotId), L", params: ", ailog::json(params)});
    m_replyQuestionJsCb = call.pendingCallback(1);
    if (ICopilotManager* manager = copilotManager())
        manager->receiveQuestion(m_copilotId, params, {this, QStringLiteral("onReceiveQuestionCallback")});
    return call.ok();
}

int VIraduzuHandle::stopQuestion(kjs::Call& call)
{
    const QString bubbleId = call.jsonText(QStringLiteral("bubble_id"));
    if (bubbleId.isEmpty())
        return refuse(call, "stopQuestion", paraIsEmpty("bubble_id"));
    const QVariantMap params{{QStringLiteral("bubble_id"), bubbleId},
                             {QStringLiteral("msg_seq"), call.jsonText(QStringLiteral("msg_seq"))},
                             {QStringLiteral("event_type"), call.jsonText(QStringLiteral("event_type"))}};
    ailog::info(func("stopQuestion"), {ailog::copilotPrefix(m_copilotId), L", params: ", ailog::json(params)});
    if (ICopilotManager* manager = copilotManager())
        manager->stopQuestion(m_copilotId, params);
    return call.ok();
}

QString VIraduzuHandle::triggerJsCbId(const QVariantMap& params)
{
    // With bubble "b1" and trigger "t2" the key is "b1_t2"; with only the bubble it is "b1_", with
    // only the trigger "_t2". Both ids go into a single arg call, so a "%2" inside the first id is
    // not taken for a place marker.
    return QStringLiteral("%1_%2").arg(params.value(QStringLiteral("bubble_id")).toString(),
                                       params.value(QStringLiteral("trigger_id")).toString());
}

int VIraduzuHandle::triggerBubble(kjs::Call& call)
{
    const QString triggerType = call.jsonText(QStringLiteral("trigger_type"));
    if (triggerType.isEmpty())
        return refuse(call, "triggerBubble", paraIsEmpty("trigger_type"));
    QVariantMap params;
    if (!call.jsonObject(QStringLiteral("data"), &params))
        return refuse(call, "triggerBubble", QStringLiteral("%1 para data is null").arg(QStringLiteral("data")));
    if (params.value(QStringLiteral("bubble_id")).toString().isEmpty()
        && params.value(QStringLiteral("trigger_id")).toString().isEmpty()) {
        return refuse(call, "triggerBubble",
                      QStringLiteral("%1 para and %2 para both are empty")
                          .arg(QStringLiteral("bubble_id"), QStringLiteral("trigger_id")));
    }
    ailog::info(func("triggerBubble"),
                {ailog::copilotPrefix(m_copilotId), L", triggerType: ", triggerType, L", params: ", ailog::json(params)});
    const PendingJsCallBack callback = call.pendingCallback(1);
    if (!callback.jsCallBackFunc.isEmptyOrNull())
        m_triggerBubbleJsCbs.insert(triggerJsCbId(params), callback);
    if (ICopilotManager* manager = copilotManager())
        manager->triggerBubble(m_copilotId, triggerType, params, {this, QStringLiteral("onTriggerBubbleCallback")});
    return call.ok();
}

int VIraduzuHandle::notifyEvent(kjs::Call& call)
{
    const QString eventType = call.jsonText(QStringLiteral("event_type"));
    if (eventType.isEmpty())
        return refuse(call, "notifyEvent", paraIsEmpty("event_type"));
    QVariantMap params;
    call.jsonObject(QStringLiteral("data"), &params);
    ailog::info(func("notifyEvent"),
                {ailog::copilotPrefix(m_copilotId), L", eventType: ", eventType, L", params: ", ailog::json(params)});
    if (ICopilotManager* manager = copilotManager())
        manager->notifyEvent(m_copilotId, eventType, params);
    return call.ok();
}

int VIraduzuHandle::dispatchBubbleId(kjs::Call& call)
{
    const QString key = call.jsonText(QStringLiteral("create_bubble_key"));
    if (key.isEmpty())
        return refuse(call, "dispatchBubbleId", paraIsEmpty("create_bubble_key"));
    const QString bubbleId = call.jsonText(QStringLiteral("bubble_id"));
    if (bubbleId.isEmpty())
        return refuse(call, "dispatchBubbleId", paraIsEmpty("bubble_id"));
    const QVariantMap params{{QStringLiteral("create_bubble_key"), key}, {QStringLiteral("bubble_id"), bubbleId}};
    ailog::info(func("dispatchBubbleId"), {ailog::copilotPrefix(m_copilotId), L", params: ", ailog::json(params)});
    if (ICopilotManager* manager = copilotManager())
        manager->dispatchBubbleId(m_copilotId, params);
    return call.ok();
}

int VIraduzuHandle::getIcon(kjs::Call& call)
{
    // Only a list counts; each element is read as text.
    const QVariantMap request = call.jsonMap();
    QStringList idList;
    for (const KJSVariant& iconId : KJSApiUtil::getArgList(request.value(QStringLiteral("icon_ids")).toList()))
        idList.append(iconId.toText(QString()));
    const QString themeName = call.jsonText(QStringLiteral("theme"));
    ailog::info(func("getIcon"), QStringLiteral("%1, idList: %2, themeName: %3")
                                     .arg(ailog::copilotPrefix(m_copilotId), idList.join(QLatin1Char(';')), themeName));
    ICopilotManager* manager = copilotManager();
    // The icons are returned directly and not through a slot. Without a manager the page gets an
    // empty list and no failure.
    const QVariantMap icons = manager ? manager->getIcon(m_copilotId, idList, themeName) : QVariantMap();
    QVariantList list;
    // A QVariantMap is walked in key order, so a request for "b" and "a" is answered as "a", "b".
    // The page has to match entries by "icon_id" and not by position.
    for (auto it = icons.constBegin(); it != icons.constEnd(); ++it)
        list.append(QVariantMap{{QStringLiteral("icon_id"), it.key()}, {QStringLiteral("icon_data"), it.value().toString()}});
    return call.ok({{QStringLiteral("data"), list}});
}

int VIraduzuHandle::getSceneSign(kjs::Call& call)
{
    ailog::info(func("getSceneSign"), ailog::copilotPrefix(m_copilotId));
    ICopilotManager* manager = copilotManager();
    if (!manager)
        return call.ok(QVariantMap());
    QVariantMap sign = manager->getSceneSign(m_copilotId);
    ailog::info(func("getSceneSign"), {ailog::copilotPrefix(m_copilotId), L", copilotSceneSign: ", ailog::json(sign)});
    fillPlatformInfoDefaults(sign);
    return call.ok(sign);
}

int VIraduzuHandle::registerSceneNotify(kjs::Call& call)
{
    ailog::info(func("registerSceneNotify"), ailog::copilotPrefix(m_copilotId));
    m_sceneNotifyJsCb = call.pendingCallback(0);
    if (ICopilotManager* manager = copilotManager())
        manager->registerSceneNotify(m_copilotId, {this, QStringLiteral("onSceneChangedCallback")});
    return call.ok();
}

int VIraduzuHandle::triggerQuote(kjs::Call& call)
{
    const QString quoteId = call.jsonText(QStringLiteral("quote_id"));
    if (quoteId.isEmpty())
        return refuse(call, "triggerQuote", isEmpty("quote_id"));
    ailog::info(func("triggerQuote"), QStringLiteral("%1, quoteId: %2").arg(ailog::copilotPrefix(m_copilotId), quoteId));
    // Nothing comes back from this call, so the ok below says only that a quote id was present.
    // clearQuote works the same way.
    if (ICopilotManager* manager = copilotManager())
        manager->triggerQuote(m_copilotId, quoteId);
    return call.ok();
}

int VIraduzuHandle::clearQuote(kjs::Call& call)
{
    const QString quoteId = call.jsonText(QStringLiteral("quote_id"));
    if (quoteId.isEmpty())
        return refuse(call, "clearQuote", isEmpty("quote_id"));
    ailog::info(func("clearQuote"), QStringLiteral("%1, quoteId: %2").arg(ailog::copilotPrefix(m_copilotId), quoteId));
    if (ICopilotManager* manager = copilotManager())
        manager->clearQuote(m_copilotId, quoteId);
    return call.ok();
}

int VIraduzuHandle::getAction(kjs::Call& call)
{
    const QString actionType = call.jsonText(QStringLiteral("action_type"));
    if (actionType.isEmpty())
        return refuse(call, "getAction", isEmpty("action_type"));
    ailog::info(func("getAction"),
                QStringLiteral("%1, actionType: %2").arg(ailog::copilotPrefix(m_copilotId), actionType));
    ICopilotManager* manager = copilotManager();
    // Answered within the call, with the manager's map as the result, so no callback is stored.
    return call.ok(manager ? manager->getAction(m_copilotId, actionType) : QVariantMap());
}

int VIraduzuHandle::registerQuoteNotify(kjs::Call& call)
{
    ailog::info(func("registerQuoteNotify"), ailog::copilotPrefix(m_copilotId));
    m_quoteNotifyJsCb = call.pendingCallback(0);
    if (ICopilotManager* manager = copilotManager())
        manager->registerQuoteNotify(m_copilotId, {this, QStringLiteral("onQuoteChangedCallback")});
    return call.ok();
}

int VIraduzuHandle::checkFunctionSupport(kjs::Call& call)
{
    const QVariantMap params = call.jsonMap();
    ailog::info(func("checkFunctionSupport"), {ailog::copilotPrefix(m_copilotId), L", params: ", ailog::json(params)});
    ICopilotManager* manager = copilotManager();
    return call.ok(manager ? manager->checkFunctionSupport(params) : QVariantMap());
}

int VIraduzuHandle::createBubbleId(kjs::Call& call)
{
    return call.ok({{QStringLiteral("bubble_id"), newBubbleId()}});
}

QString VIraduzuHandle::newBubbleId()
{
    // Without a chat session this part is empty. With session id "s1" and uuid "ab12" the result
    // is "s1_ab12", without a session it is "_ab12", which the uuid still keeps distinct.
    const QString chatSessionId = m_chatSessionHandle ? m_chatSessionHandle->chatSessionId() : QString();
    return QStringLiteral("%1_%2").arg(chatSessionId, createCompactUuid());
}
