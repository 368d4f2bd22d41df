#pragma once

#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <orvlite/jscore.h>

#include "jsobject/kjscall.h"

class KChatSessionHandle;

// Calls the page listeners of the established and closed events of chat sessions: one
// listener per event and chat session, kept until it is removed.
class KChatSessionEventHandle : public QObject
{
    Q_OBJECT
public:
    // The process's instance, created on first use as a child of the application object.
    static KChatSessionEventHandle* instance();
    // Takes the core's function-call service now, once (tests make their own instances).
    explicit KChatSessionEventHandle(QObject* parent);

    int addChatSessionEstablistedListener(KChatSessionHandle* handle, kjs::Call& call);
    int addChatSessionClosedListener(KChatSessionHandle* handle, kjs::Call& call);
    int removeChatSessionEstablistedListener(KChatSessionHandle* handle, kjs::Call& call);
    int removeChatSessionClosedListener(KChatSessionHandle* handle, kjs::Call& call);

    void broadcastEvent(const QString& key, const KJSVariantList& arguments);

    // "<event name>_<copilot id>_<chat session key>".
    static QString listenerKey(const QString& eventName, const KChatSessionHandle* handle);
    bool hasListener(const QString& key) const { return m_listeners.contains(key); }

public slots:
    void onChatSessionEstablisted(const QVariantMap& result);
    void onChatSessionClosed(const QVariantMap& result);

private:
    void deliver(const char* slotName, const QString& eventName, const QVariantMap& result);
    // Drops the handle's listeners when it goes: their keys name its chat session key,
    // which no later handle has, so they could never fire again. Revokes them when its
    // copilot ends (sigDetachedFromPage).
    void dropListenersWith(KChatSessionHandle* handle);

    IJSFunctionCaller* m_jsFunctionService = nullptr;
    QMap<QString, PendingJsCallBack> m_listeners;
};
