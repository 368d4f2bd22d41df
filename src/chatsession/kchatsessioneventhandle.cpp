/*
 * Carries the events of chat session handles to listeners registered from script. Each listener is
 * kept in m_listeners under a key built from the event name and the handle's ids, and the handle's
 * signal is connected to a slot here. When the signal fires, the slot finds the handle through
 * sender(), builds the same key again and passes the arguments to the listener stored there.
 * Entries go when script removes them, when the handle is destroyed or when it is detached from
 * its page.
 */
#include "kchatsessioneventhandle.h"

#include <QStringList>

#include "chatsession/kchatsessionhandle.h"
#include "host/kailog.h"
#include "jsobject/kjsdelivery.h"
#include "jsobject/ksingleton.h"

namespace {

// These texts begin the listener keys, so adding, removing and delivering must use the same
// constant, with this spelling.
const QString kEstablished = QStringLiteral("event.chatsession.establisted");
const QString kClosed = QStringLiteral("event.chatsession.closed");

const ailog::ClassFuncs func(QStringLiteral("KChatSessionEventHandle"));

} // namespace

KChatSessionEventHandle* KChatSessionEventHandle::instance()
{
    return kjs::applicationChild<KChatSessionEventHandle>();
}

KChatSessionEventHandle::KChatSessionEventHandle(QObject* parent) : QObject(parent)
{
    m_jsFunctionService = kjs::functionService();
}

QString KChatSessionEventHandle::listenerKey(const QString& eventName, const KChatSessionHandle* handle)
{
    // For copilot "c1" and session "s1" a closed listener has the key
    // "event.chatsession.closed_c1_s1". The ids are read afresh on each call, so a listener is
    // found only while they stay as they were when it was added. The three-argument arg() replaces
    // in one pass, so a percent sign in an id does no harm.
    return QStringLiteral("%1_%2_%3").arg(eventName, handle->copilotId(), handle->chatSessionKey());
}

int KChatSessionEventHandle::addChatSessionEstablistedListener(KChatSessionHandle* handle, kjs::Call& call)
{
    ailog::info(func("addChatSessionEstablistedListener"),
                ailog::chatSessionPrefix(handle->copilotId(), handle->chatSessionKey()));
    m_listeners.insert(listenerKey(kEstablished, handle),
                       call.pendingCallback(0));
    // The unique connection keeps a second add for the same handle from delivering each event
    // twice.
    connect(handle, &KChatSessionHandle::sigChatSessionEstablisted, this,
            &KChatSessionEventHandle::onChatSessionEstablisted, Qt::UniqueConnection);
    dropListenersWith(handle);
    return call.ok();
}

int KChatSessionEventHandle::addChatSessionClosedListener(KChatSessionHandle* handle, kjs::Call& call)
{
    ailog::info(func("addChatSessionClosedListener"),
                ailog::chatSessionPrefix(handle->copilotId(), handle->chatSessionKey()));
    m_listeners.insert(listenerKey(kClosed, handle),
                       call.pendingCallback(0));
    connect(handle, &KChatSessionHandle::sigChatSessionClosed, this, &KChatSessionEventHandle::onChatSessionClosed,
            Qt::UniqueConnection);
    dropListenersWith(handle);
    return call.ok();
}

// Disconnects this one signal and slot, so a closed listener of the same handle goes on working,
// as does the cleanup set up by dropListenersWith.
int KChatSessionEventHandle::removeChatSessionEstablistedListener(KChatSessionHandle* handle, kjs::Call& call)
{
    ailog::info(func("removeChatSessionEstablistedListener"),
                ailog::chatSessionPrefix(handle->copilotId(), handle->chatSessionKey()));
    m_listeners.remove(listenerKey(kEstablished, handle));
    disconnect(handle, &KChatSessionHandle::sigChatSessionEstablisted, this,
               &KChatSessionEventHandle::onChatSessionEstablisted);
    return call.ok();
}

int KChatSessionEventHandle::removeChatSessionClosedListener(KChatSessionHandle* handle, kjs::Call& call)
{
    ailog::info(func("removeChatSessionClosedListener"),
                ailog::chatSessionPrefix(handle->copilotId(), handle->chatSessionKey()));
    m_listeners.remove(listenerKey(kClosed, handle));
    disconnect(handle, &KChatSessionHandle::sigChatSessionClosed, this, &KChatSessionEventHandle::onChatSessionClosed);
    return call.ok();
}

// Covers the keys of both events whichever listener was added, so one watch per handle is enough
// and a later add simply renews it.
void KChatSessionEventHandle::dropListenersWith(KChatSessionHandle* handle)
{
    // The keys are taken now: when destroyed() arrives the handle's own fields are gone.
    const QStringList keys{listenerKey(kEstablished, handle), listenerKey(kClosed, handle)};
    // Unique connections do not work with lambdas, so the previous watch is removed first. The
    // null slot matches every connection from this signal to this object.
    disconnect(handle, &QObject::destroyed, this, nullptr); // one watch per handle
    connect(handle, &QObject::destroyed, this, [this, keys] {
        for (const QString& key : keys)
            m_listeners.remove(key);
    });
    // Its copilot ended: the listeners' calls already queued to the page do not run either.
    disconnect(handle, &KChatSessionHandle::sigDetachedFromPage, this, nullptr);
    // Unlike on destruction, the listener is revoked as well as removed, and that has to happen
    // before the erase makes the iterator invalid.
    connect(handle, &KChatSessionHandle::sigDetachedFromPage, this, [this, keys] {
        for (const QString& key : keys) {
            const auto listener = m_listeners.find(key);
            if (listener != m_listeners.end()) {
                listener->revoke();
                m_listeners.erase(listener);
            }
        }
    });
}

void KChatSessionEventHandle::onChatSessionEstablisted(const QVariantMap& result)
{
    deliver("onChatSessionEstablisted", kEstablished, result);
}

void KChatSessionEventHandle::onChatSessionClosed(const QVariantMap& result)
{
    deliver("onChatSessionClosed", kClosed, result);
}

void KChatSessionEventHandle::deliver(const char* slotName, const QString& eventName, const QVariantMap& result)
{
    // sender() is known only while a slot runs in answer to a signal. This function is called
    // directly from such slots; called any other way it would get null, log a warning and drop the
    // event.
    auto* handle = qobject_cast<KChatSessionHandle*>(sender());
    if (!handle) {
        ailog::warning(func(slotName), QStringLiteral("chatSessionHandle is null"));
        return;
    }
    ailog::info(func(slotName), ailog::chatSessionPrefix(handle->copilotId(), handle->chatSessionKey()));
    broadcastEvent(listenerKey(eventName, handle),
                   kjs::answerArguments(true, QString(), result, kjs::delivery::chatSessionEvent));
}

void KChatSessionEventHandle::broadcastEvent(const QString& key, const KJSVariantList& arguments)
{
    const QString name = func("broadcastEvent");
    ailog::info(name, QStringLiteral("eventName: %1").arg(key));
    if (!m_jsFunctionService) {
        ailog::warning(name, QStringLiteral("m_jsFunctionService is null"));
        return;
    }
    // The key leads to a single entry, and that listener alone is called. Finding none is not
    // reported to the caller: the event is logged and dropped.
    const auto it = m_listeners.constFind(key);
    if (it == m_listeners.constEnd()) {
        ailog::warning(name, QStringLiteral("%1 is not found").arg(key));
        return;
    }
    kjs::deliver(*it, arguments, kjs::delivery::chatSessionEvent, m_jsFunctionService);
}
