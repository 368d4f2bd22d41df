// The copilot manager's notifications, delivered to the page callbacks stored by the
// registration methods.

#include "viraduzuhandle.h"

#include "copilot/copilotutils.h"
#include "host/kailog.h"

using namespace copilotutils;

namespace {

const ailog::ClassFuncs func(QStringLiteral("VIraduzuHandle"));

// "copilot_id: %1, result: %2", the result as its JSON text.
void logResult(const char* slot, const QString& copilotId, const QVariantMap& map)
{
    ailog::info(func(slot), {ailog::copilotPrefix(copilotId), L", result: ", ailog::json(map)});
}

} // namespace

// Last step of the notification slots and of the message history answer. Success is fixed to true
// with an empty message; the slot name is used only for the log, and the rule comes from the
// caller.
void VIraduzuHandle::deliver(const char* slot, const PendingJsCallBack& callback, const QVariantMap& data,
                             const kjs::Delivery& rule) const
{
    if (m_detached) {
        ailog::warning(func(slot), QStringLiteral("%1, copilot has been destroyed").arg(ailog::copilotPrefix(m_copilotId)));
        return;
    }
    kjs::deliver(callback, true, QString(), data, rule);
}

// An event listed in localEvents is answered through the return value. Any other event goes to the
// page, and the sender gets an invalid QVariant because the page's reaction is not waited for.
QVariant VIraduzuHandle::onEventNotifyCallback(const QString& eventName, const QVariantMap& params)
{
    ailog::info(func("onEventNotifyCallback"),
                {ailog::copilotPrefix(m_copilotId), L", eventName: ", eventName, L", result: ", ailog::json(params)});
    // Events the handle answers itself; the page is not told about them.
    static const QMap<QString, LocalEventHandler> localEvents{
        {QStringLiteral("event_create_bubble_id"), &VIraduzuHandle::createBubbleIdForEvent},
    };
    const auto local = localEvents.constFind(eventName);
    if (local != localEvents.constEnd()) {
        if (!*local) {
            ailog::warning(func("onEventNotifyCallback"), QStringLiteral("eventHandleFucntion is null"));
            return QVariant();
        }
        // Reads as this->*(*local): *local takes the member pointer out of the map, and ->* calls
        // it on this handle. The table is static and shared by the handles, so the object has to
        // be supplied here.
        return (this->**local)(params);
    }
    // A copy, so that the name can be added: params {"a": 1} with event "x" reaches the page as
    // {"a": 1, "event_name": "x"}. An "event_name" already in params is overwritten.
    QVariantMap data = params;
    data.insert(QStringLiteral("event_name"), eventName);
    deliver("onEventNotifyCallback", m_eventNotifyJsCb, data, kjs::delivery::copilotNotification);
    return QVariant();
}

// Takes the event's map only to fit LocalEventHandler; the id does not depend on it.
QVariant VIraduzuHandle::createBubbleIdForEvent(const QVariantMap&)
{
    return newBubbleId();
}

void VIraduzuHandle::onReceiveQuestionCallback(const QVariantMap& result)
{
    logResult("onReceiveQuestionCallback", m_copilotId, result);
    deliver("onReceiveQuestionCallback", m_replyQuestionJsCb, result, kjs::delivery::copilotNotification);
}

void VIraduzuHandle::onQuoteChangedCallback(const QVariantMap& result)
{
    logResult("onQuoteChangedCallback", m_copilotId, result);
    deliver("onQuoteChangedCallback", m_quoteNotifyJsCb, result, kjs::delivery::copilotNotification);
}

void VIraduzuHandle::onSceneChangedCallback(const QVariantMap& result)
{
    logResult("onSceneChangedCallback", m_copilotId, result);
    // The defaults are filled into a copy, so the log line above shows the scene as the manager
    // sent it.
    QVariantMap scene = result;
    fillPlatformInfoDefaults(scene);
    deliver("onSceneChangedCallback", m_sceneNotifyJsCb, scene, kjs::delivery::copilotNotification);
}

void VIraduzuHandle::onTriggerBubbleCallback(const QVariantMap& result)
{
    logResult("onTriggerBubbleCallback", m_copilotId, result);
    // The result must carry the same two ids as the registration: "b7" and "t2" look up "b7_t2".
    // The entry stays in the map, so a later notification with these ids finds it again.
    const QString key = triggerJsCbId(result);
    const auto it = m_triggerBubbleJsCbs.constFind(key);
    if (it == m_triggerBubbleJsCbs.constEnd()) {
        ailog::warning(func("onTriggerBubbleCallback"),
                       QStringLiteral("%1, triggerJsCbId: %2, jsCallBackFunc is not existed")
                           .arg(ailog::copilotPrefix(m_copilotId), key));
        return;
    }
    // A copy, because delivery may lead back into this handle and change the map, which would
    // leave a reference into it dangling.
    const PendingJsCallBack callback = *it;
    deliver("onTriggerBubbleCallback", callback, result, kjs::delivery::copilotNotification);
}
