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

QString func(const char* operation)
{
    return QStringLiteral("VIraduzuHandle::") + QLatin1String(operation);
}

QString jsonText(const QVariantMap& map)
{
    return KJSApiUtil::convertQVariantMapToJsonString(map);
}

} // namespace

VIraduzuHandle::VIraduzuHandle(const QVariantMap& params, QObject* parent)
    : QObject(parent), m_copilotId(QStringLiteral("copilot_%1").arg(createCompactUuid())), m_params(params)
{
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
    connect(widget, &QObject::destroyed, this, &VIraduzuHandle::onWebviewDestory, Qt::UniqueConnection);
}

void VIraduzuHandle::createComponentCopilot(const QVariantMap& params)
{
    ailog::info(func("createComponentCopilot"),
                QStringLiteral("%1, params: %2").arg(ailog::copilotPrefix(m_copilotId), jsonText(params)));
    if (ICopilotManager* manager = copilotManager())
        manager->createComponentCopilot(m_copilotId, params, {this, QStringLiteral("onReceiveQuestionCallback")});
}

void VIraduzuHandle::destroyComponentCopilot()
{
    ailog::info(func("destroyComponentCopilot"), ailog::copilotPrefix(m_copilotId));
    if (ICopilotManager* manager = copilotManager())
        manager->destroyComponentCopilot(m_copilotId, QVariantMap());
}

int VIraduzuHandle::destroy(IJSExtentionObject*, const JSCallContext*, JSApiArguments*, KJSVariant*, KJSVariant*)
{
    ailog::info(func("destroy"), ailog::copilotPrefix(m_copilotId));
    destroyComponentCopilot();
    emit sigCopilotDestroy(m_copilotId);
    return 0;
}

void VIraduzuHandle::onWebviewDestory()
{
    ailog::info(func("onWebviewDestory"), ailog::copilotPrefix(m_copilotId));
    if (m_chatSessionHandle)
        m_chatSessionHandle->closeChatSession();
    destroyComponentCopilot();
    emit sigCopilotDestroy(m_copilotId);
}

int VIraduzuHandle::getChatSession(IJSExtentionObject*, const JSCallContext*, JSApiArguments* arguments,
                                   KJSVariant* result, KJSVariant* error)
{
    if (m_chatSessionHandle) {
        kjs::setFailure(result, QStringLiteral("chatSession has been created"));
        return 1;
    }
    QVariantMap params;
    if (kjs::argCount(arguments) > 0) {
        if (!KJSApiUtil::isJsonArgs(arguments, error))
            return 1;
        KComPtr<IJSONValue> json = kjs::readJson(arguments, 0);
        params = KJSApiUtil::v8JsonValueToQVariantMap(json.get());
    }
    ailog::info(func("getChatSession"),
                QStringLiteral("%1, params: %2").arg(ailog::copilotPrefix(m_copilotId), jsonText(params)));
    createChatSessionHandle(params);
    if (!m_chatSessionHandle)
        return kjs::setError(error, QStringLiteral("empty handle"));
    KJObjChatSession::handOut(result, m_copilotId);
    return 0;
}

void VIraduzuHandle::createChatSessionHandle(const QVariantMap& params)
{
    m_chatSessionHandle.reset(new KChatSessionHandle(m_copilotId, params));
    ailog::info(func("createChatSessionHandle"),
                QStringLiteral("%1, params: %2")
                    .arg(ailog::chatSessionPrefix(m_copilotId, m_chatSessionHandle->chatSessionKey()), jsonText(params)));
    // The manager learns the session proxy after every establishment attempt.
    connect(m_chatSessionHandle.data(), &KChatSessionHandle::sigChatSessionEstablisted, this,
            [this](const QVariantMap&) {
                ICopilotManager* manager = copilotManager();
                if (manager && m_chatSessionHandle)
                    manager->setChatSessionProxy(m_copilotId, m_chatSessionHandle->sessionProxy());
            });
}

void VIraduzuHandle::registerEventNotify(const PendingJsCallBack& callback)
{
    ailog::info(func("registerEventNotify"), ailog::copilotPrefix(m_copilotId));
    m_eventNotifyJsCb = callback;
    if (ICopilotManager* manager = copilotManager())
        manager->registerEventNotify(m_copilotId, {this, QStringLiteral("onEventNotifyCallback")});
}

void VIraduzuHandle::registerReplyQuestionCb(const PendingJsCallBack& callback)
{
    ailog::info(func("registerReplyQuestionCb"), ailog::copilotPrefix(m_copilotId));
    m_replyQuestionJsCb = callback;
}

void VIraduzuHandle::receiveQuestion(const QVariantMap& params, const PendingJsCallBack& callback)
{
    ailog::info(func("receiveQuestion"),
                QStringLiteral("%1, params: %2").arg(ailog::copilotPrefix(m_copilotId), jsonText(params)));
    m_replyQuestionJsCb = callback;
    if (ICopilotManager* manager = copilotManager())
        manager->receiveQuestion(m_copilotId, params, {this, QStringLiteral("onReceiveQuestionCallback")});
}

void VIraduzuHandle::stopQuestion(const QVariantMap& params)
{
    ailog::info(func("stopQuestion"),
                QStringLiteral("%1, params: %2").arg(ailog::copilotPrefix(m_copilotId), jsonText(params)));
    if (ICopilotManager* manager = copilotManager())
        manager->stopQuestion(m_copilotId, params);
}

QString VIraduzuHandle::triggerJsCbId(const QVariantMap& params)
{
    return QStringLiteral("%1_%2").arg(params.value(QStringLiteral("bubble_id")).toString(),
                                       params.value(QStringLiteral("trigger_id")).toString());
}

void VIraduzuHandle::triggerBubble(const QString& triggerType, const QVariantMap& params,
                                   const PendingJsCallBack& callback)
{
    ailog::info(func("triggerBubble"), QStringLiteral("%1, triggerType: %2, params: %3")
                                           .arg(ailog::copilotPrefix(m_copilotId), triggerType, jsonText(params)));
    if (!callback.jsCallBackFunc.isEmptyOrNull())
        m_triggerBubbleJsCbs.insert(triggerJsCbId(params), callback);
    if (ICopilotManager* manager = copilotManager())
        manager->triggerBubble(m_copilotId, triggerType, params, {this, QStringLiteral("onTriggerBubbleCallback")});
}

void VIraduzuHandle::notifyEvent(const QString& eventType, const QVariantMap& params)
{
    ailog::info(func("notifyEvent"), QStringLiteral("%1, eventType: %2, params: %3")
                                         .arg(ailog::copilotPrefix(m_copilotId), eventType, jsonText(params)));
    if (ICopilotManager* manager = copilotManager())
        manager->notifyEvent(m_copilotId, eventType, params);
}

void VIraduzuHandle::dispatchBubbleId(const QVariantMap& params)
{
    ailog::info(func("dispatchBubbleId"),
                QStringLiteral("%1, params: %2").arg(ailog::copilotPrefix(m_copilotId), jsonText(params)));
    if (ICopilotManager* manager = copilotManager())
        manager->dispatchBubbleId(m_copilotId, params);
}

QVariantMap VIraduzuHandle::getIcon(const QStringList& idList, const QString& themeName)
{
    ailog::info(func("getIcon"), QStringLiteral("%1, idList: %2, themeName: %3")
                                     .arg(ailog::copilotPrefix(m_copilotId), idList.join(QLatin1Char(';')), themeName));
    ICopilotManager* manager = copilotManager();
    return manager ? manager->getIcon(m_copilotId, idList, themeName) : QVariantMap();
}

QVariantMap VIraduzuHandle::getSceneSign()
{
    ailog::info(func("getSceneSign"), ailog::copilotPrefix(m_copilotId));
    ICopilotManager* manager = copilotManager();
    if (!manager)
        return QVariantMap();
    QVariantMap sign = manager->getSceneSign(m_copilotId);
    ailog::info(func("getSceneSign"),
                QStringLiteral("%1, copilotSceneSign: %2").arg(ailog::copilotPrefix(m_copilotId), jsonText(sign)));
    fillPlatformInfoDefaults(sign);
    return sign;
}

void VIraduzuHandle::registerSceneNotify(const PendingJsCallBack& callback)
{
    ailog::info(func("registerSceneNotify"), ailog::copilotPrefix(m_copilotId));
    m_sceneNotifyJsCb = callback;
    if (ICopilotManager* manager = copilotManager())
        manager->registerSceneNotify(m_copilotId, {this, QStringLiteral("onSceneChangedCallback")});
}

void VIraduzuHandle::triggerQuote(const QString& quoteId)
{
    ailog::info(func("triggerQuote"), QStringLiteral("%1, quoteId: %2").arg(ailog::copilotPrefix(m_copilotId), quoteId));
    if (ICopilotManager* manager = copilotManager())
        manager->triggerQuote(m_copilotId, quoteId);
}

void VIraduzuHandle::clearQuote(const QString& quoteId)
{
    ailog::info(func("clearQuote"), QStringLiteral("%1, quoteId: %2").arg(ailog::copilotPrefix(m_copilotId), quoteId));
    if (ICopilotManager* manager = copilotManager())
        manager->clearQuote(m_copilotId, quoteId);
}

QVariantMap VIraduzuHandle::getAction(const QString& actionType)
{
    ailog::info(func("getAction"),
                QStringLiteral("%1, actionType: %2").arg(ailog::copilotPrefix(m_copilotId), actionType));
    ICopilotManager* manager = copilotManager();
    return manager ? manager->getAction(m_copilotId, actionType) : QVariantMap();
}

void VIraduzuHandle::registerQuoteNotify(const PendingJsCallBack& callback)
{
    ailog::info(func("registerQuoteNotify"), ailog::copilotPrefix(m_copilotId));
    m_quoteNotifyJsCb = callback;
    if (ICopilotManager* manager = copilotManager())
        manager->registerQuoteNotify(m_copilotId, {this, QStringLiteral("onQuoteChangedCallback")});
}

QVariantMap VIraduzuHandle::checkFunctionSupport(const QVariantMap& params)
{
    ailog::info(func("checkFunctionSupport"),
                QStringLiteral("%1, params: %2").arg(ailog::copilotPrefix(m_copilotId), jsonText(params)));
    ICopilotManager* manager = copilotManager();
    return manager ? manager->checkFunctionSupport(params) : QVariantMap();
}

QString VIraduzuHandle::createBubbleId()
{
    const QString chatSessionId = m_chatSessionHandle ? m_chatSessionHandle->getChatSessionId() : QString();
    return QStringLiteral("%1_%2").arg(chatSessionId, createCompactUuid());
}
