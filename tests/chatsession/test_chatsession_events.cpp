// Page listeners of the established and closed events: one per event and chat session.

#include "chatsession/kchatsessioneventhandle.h"
#include "chatsession/kjobjchatsession.h"
#include "chatsessiontestkit.h"

using namespace testkit;
using chattest::ChatSessionTest;

namespace {

// Tests register page functions as listeners, fire the chat session's own signals by hand, and
// read core().calls to see which function was called with what. No service answer takes part, so
// each test controls exactly when an event happens. The checks follow the emit directly, without
// turning the event loop, so delivery from signal to page function has to stay synchronous.
class ChatSessionEventsTest : public ChatSessionTest
{
protected:
    // Builds the expected key on its own instead of asking the handler: copilot "c" with session
    // key "k" gives "event.chatsession.closed_c_k". It reads the live chat session, so it must be
    // called before that session is destroyed.
    QString key(const char* eventName) const
    {
        return QStringLiteral("%1_%2_%3").arg(QLatin1String(eventName), copilotId, chatHandle()->chatSessionKey());
    }
    // Emitting from the handle itself gives the handler's slot a sender, which it needs to tell
    // which chat session the event belongs to.
    void emitEstablished(const QVariantMap& map) { emit chatHandle()->sigChatSessionEstablisted(map); }
    void emitClosed(const QVariantMap& map) { emit chatHandle()->sigChatSessionClosed(map); }
};

TEST_F(ChatSessionEventsTest, ListenerKeysNameEventCopilotAndChatSession)
{
    // Ties key() to the handler's own key builder, which the other tests rely on when they look
    // listeners up by key().
    EXPECT_EQ(KChatSessionEventHandle::listenerKey(QStringLiteral("event.chatsession.closed"), chatHandle()),
              key("event.chatsession.closed"));
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(41)});
    call(session, QStringLiteral("addChatSessionClosedListener"), {function(42)});
    EXPECT_TRUE(KChatSessionEventHandle::instance()->hasListener(key("event.chatsession.establisted")));
    EXPECT_TRUE(KChatSessionEventHandle::instance()->hasListener(key("event.chatsession.closed")));
}

TEST_F(ChatSessionEventsTest, EachSignalReachesOnlyItsOwnListener)
{
    struct Case
    {
        const char* add;
        bool established;
        int listener;
    };
    // The listener number serves as function id, context id and payload value, so one wrong number
    // shows which of the three was mixed up.
    const Case cases[] = {{"addChatSessionEstablistedListener", true, 41}, {"addChatSessionClosedListener", false, 42}};
    for (const Case& c : cases) {
        const JSCallContext context = pageContext(c.listener, 4200);
        CallResult added = call(session, QLatin1String(c.add), {function(c.listener)}, context);
        EXPECT_EQ(added.status, 0);
        EXPECT_TRUE(added.map().value(QStringLiteral("success")).toBool());
    }
    // Both listeners are in place before the first signal goes out; otherwise a signal reaching
    // the wrong listener would go unnoticed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.add);
        core().calls.clear();
        const QVariantMap map{{QStringLiteral("task_id"), QStringLiteral("t")}, {QStringLiteral("n"), c.listener}};
        c.established ? emitEstablished(map) : emitClosed(map);
        ASSERT_EQ(core().calls.size(), 1u);
        EXPECT_EQ(functionId(core().calls[0].function), c.listener);
        // The context must be the one given when the listener was added, since the emit itself
        // carries none.
        EXPECT_EQ(core().calls[0].context.id, c.listener);
        EXPECT_EQ(core().calls[0].flag, 1);
        const CallbackArgs args = callbackArgs(core().calls[0]);
        EXPECT_TRUE(args.success);
        EXPECT_TRUE(args.message.isEmpty());
        EXPECT_EQ(args.data, map);
    }
}

TEST_F(ChatSessionEventsTest, SecondAddReplacesTheFirstAndConnectsOnce)
{
    // Two page objects of the same instance reach the same chat session.
    KJSVariant other;
    KJObjChatSession::handOut(&other, copilotId);
    IJSExtentionObject* secondPage = hold(other);
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(41)});
    call(secondPage, QStringLiteral("addChatSessionEstablistedListener"), {function(43)});
    emitEstablished({});
    // A second connection would give two calls here, and a listener kept from the first add would
    // answer as 41 instead of 43.
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_EQ(functionId(core().calls[0].function), 43);
}

TEST_F(ChatSessionEventsTest, RemovedOrMissingListenerIsNotFound)
{
    // Removing what was never added succeeds.
    CallResult removed = call(session, QStringLiteral("removeChatSessionClosedListener"));
    EXPECT_EQ(removed.status, 0);
    EXPECT_TRUE(removed.map().value(QStringLiteral("success")).toBool());

    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(41)});
    EXPECT_EQ(call(session, QStringLiteral("removeChatSessionEstablistedListener")).status, 0);
    EXPECT_FALSE(KChatSessionEventHandle::instance()->hasListener(key("event.chatsession.establisted")));
    // Capturing starts only now, so the log holds what happens after the removal.
    LogCapture log;
    emitEstablished({});
    EXPECT_TRUE(core().calls.empty());

    // A listener of one event does not answer the other.
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(41)});
    // The key is broadcast directly, so the lookup is tested even though no closed listener was
    // ever connected to the signal.
    KChatSessionEventHandle::instance()->broadcastEvent(key("event.chatsession.closed"), {});
    EXPECT_TRUE(core().calls.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("%1 is not found").arg(key("event.chatsession.closed"))));
}

TEST_F(ChatSessionEventsTest, ListenerAddedWithoutAFunctionIsHandedOverAsItIs)
{
    // Whether an absent page function runs is the host's business: each signal still asks.
    KJSVariant null;
    null.raw().vt = VT_NULL;
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {}, pageContext(45, 4500));
    call(session, QStringLiteral("addChatSessionClosedListener"), {null}, pageContext(46, 4600));
    emitEstablished({});
    emitClosed({});
    ASSERT_EQ(core().calls.size(), 2u);
    EXPECT_EQ(core().calls[0].function.vt(), VT_EMPTY);
    EXPECT_EQ(core().calls[0].context.id, 45);
    EXPECT_EQ(core().calls[1].function.vt(), VT_NULL);
    EXPECT_EQ(core().calls[1].context.id, 46);
}

TEST_F(ChatSessionEventsTest, WithoutFunctionCallServiceSignalsReachNobody)
{
    core().offerFunctionCaller = false;
    // A handler of its own is used because the service is looked up once, in the constructor. The
    // switch is turned back on right after, which shows that the handler does not look again
    // later.
    KChatSessionEventHandle events(nullptr); // takes the service at construction
    core().offerFunctionCaller = true;
    KJSVariant result;
    KJSVariant error;
    JSCallContext context = pageContext();
    // The arguments only point into this vector, so it has to outlive the call.
    std::vector<KJSVariant> items{function(44)};
    JSApiArguments arguments{1, items.data()};
    kjs::Call listenerCall(nullptr, &context, &arguments, &result, &error);
    // Adding still answers 0 without the service; the lack shows only when an event is broadcast.
    EXPECT_EQ(events.addChatSessionEstablistedListener(chatHandle(), listenerCall), 0);
    LogCapture log;
    emitEstablished({});
    EXPECT_TRUE(core().calls.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("KChatSessionEventHandle::broadcastEvent, warning: m_jsFunctionService is null")));
}

TEST_F(ChatSessionEventsTest, SlotWithoutSenderIsRefused)
{
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(41)});
    LogCapture log;
    // Called as a plain method, the slot has no QObject sender and cannot find the chat session.
    // Listener 41 is registered, so the silence comes from the refusal and not from a missing
    // listener.
    KChatSessionEventHandle::instance()->onChatSessionEstablisted({});
    EXPECT_TRUE(core().calls.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("chatSessionHandle is null")));
}

TEST_F(ChatSessionEventsTest, RemovingOneKindOfListenerLeavesTheOther)
{
    struct Case
    {
        const char* remove;
        bool establishedStays;
    };
    const Case cases[] = {{"removeChatSessionClosedListener", true}, {"removeChatSessionEstablistedListener", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        // In the second round listener 41 is still there from the first and is simply replaced, so
        // both rounds start with one listener of each kind.
        call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(41)});
        call(session, QStringLiteral("addChatSessionClosedListener"), {function(42)});
        EXPECT_EQ(call(session, QLatin1String(c.remove)).status, 0);
        core().calls.clear();
        emitEstablished({});
        emitClosed({});
        // Both signals were emitted, so exactly one call means the removed kind is silent and the
        // other still works.
        ASSERT_EQ(core().calls.size(), 1u);
        EXPECT_EQ(functionId(core().calls[0].function), c.establishedStays ? 41 : 42);
    }
}

TEST_F(ChatSessionEventsTest, ListenersOfAGoneChatSessionAreDropped)
{
    // The keys are worked out now because key() needs the chat session, which is gone after the
    // destroy.
    const QString keys[] = {key("event.chatsession.establisted"), key("event.chatsession.closed")};
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(41)});
    call(session, QStringLiteral("addChatSessionClosedListener"), {function(42)});
    // The count of one before the destroy gives the zero below its meaning: the listener held the
    // function and then released it.
    ASSERT_EQ(liveFunctions(41), 1);
    call(copilot, QStringLiteral("destroy"));
    drainEvents();
    // Nothing can fire them any more; the page's functions are let go.
    for (const QString& k : keys)
        EXPECT_FALSE(KChatSessionEventHandle::instance()->hasListener(k)) << k.toStdString();
    EXPECT_EQ(liveFunctions(41), 0);
    EXPECT_EQ(liveFunctions(42), 0);
    // The page's object outlives the chat session behind it and answers with an error instead of
    // registering anything.
    EXPECT_EQ(call(session, QStringLiteral("addChatSessionClosedListener"), {function(45)}).errorText(),
              QStringLiteral("empty inner"));
    EXPECT_TRUE(core().calls.empty());
}

} // namespace
