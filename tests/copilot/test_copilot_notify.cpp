// The copilot manager's notifications reaching the page callbacks that were stored.

#include <functional>

#include <QCoreApplication>

#include "copilot/kcommonaihandle.h"
#include "copilot/viraduzuhandle.h"
#include "copilotfixture.h"

using namespace testkit;
using copilottest::CopilotTest;
using copilottest::callsTo;

namespace {

// Each test starts with one copilot that has no parameters and no view, and with an empty call
// record, so the counts in a test come from its own actions alone.
class CopilotNotifyTest : public CopilotTest
{
protected:
    void SetUp() override
    {
        CopilotTest::SetUp();
        // The base SetUp has to run first, because creation goes through root and the installed
        // manager.
        copilot = createCopilot({});
        id = idOf(copilot);
        core().calls.clear();
    }

    // The one delivery to the function, checked for the shape every delivery has.
    QVariantMap onlyDelivery(int functionId, const JSCallContext& expectedContext = pageContext())
    {
        const auto calls = callsTo(core(), functionId);
        EXPECT_EQ(calls.size(), 1u) << "function " << functionId;
        // The size check above does not stop the function, so an empty list has to return here
        // before calls[0] is read. With two or more calls the failure is reported and the first
        // one is still examined.
        if (calls.empty())
            return {};
        EXPECT_EQ(calls[0].flag, 1);
        // A delivery must carry the context of the page call that registered the function. The
        // default fits tests that register without naming a context.
        EXPECT_EQ(calls[0].context.id, expectedContext.id);
        EXPECT_EQ(calls[0].context.id64, expectedContext.id64);
        const CallbackArgs args = callbackArgs(calls[0]);
        EXPECT_TRUE(args.success);
        EXPECT_TRUE(args.message.isEmpty());
        return args.data;
    }

    IJSExtentionObject* copilot = nullptr;
    QString id;
};

TEST_F(CopilotNotifyTest, EventsReachThePageWithTheirNameAndAnswerNothing)
{
    // A context of its own, 21 and 210, shows that the delivery uses the one given at registration
    // and not a default.
    const JSCallContext registeredIn = pageContext(21, 210);
    ASSERT_EQ(call(copilot, QStringLiteral("registerEventNotify"), {function(11)}, registeredIn).status, 0);
    struct Case
    {
        QVariantMap params;
        QVariantMap delivered;
    };
    // The event's name is merged into the parameters: {a: 1} sent as "ev.doc" arrives as {a: 1,
    // event_name: "ev.doc"}.
    const Case cases[] = {
        {{{QStringLiteral("a"), 1}}, {{QStringLiteral("a"), 1}, {QStringLiteral("event_name"), QStringLiteral("ev.doc")}}},
        // A member "event_name" of the manager's parameters is replaced.
        {{{QStringLiteral("event_name"), QStringLiteral("old")}}, {{QStringLiteral("event_name"), QStringLiteral("ev.doc")}}},
    };
    for (const Case& c : cases) {
        core().calls.clear();
        // Starts out valid, so the check below fails if the send leaves the answer as it was
        // instead of making it invalid.
        QVariant answer = QStringLiteral("untouched");
        ASSERT_TRUE(manager.sendEvent(id, QStringLiteral("ev.doc"), c.params, &answer));
        EXPECT_FALSE(answer.isValid());
        EXPECT_EQ(onlyDelivery(11, registeredIn), c.delivered);
    }
}

// This one event name is answered by the handle with a fresh id, "_" and 32 digits, and is kept
// from the page even though function 11 is registered.
TEST_F(CopilotNotifyTest, BubbleIdEventIsAnsweredLocally)
{
    call(copilot, QStringLiteral("registerEventNotify"), {function(11)});
    QVariant answer;
    ASSERT_TRUE(manager.sendEvent(id, QStringLiteral("event_create_bubble_id"), {{QStringLiteral("x"), 1}}, &answer));
    EXPECT_TRUE(copilottest::isCompactId(answer.toString(), QStringLiteral("_"))) << answer.toString().toStdString();
    EXPECT_TRUE(core().calls.empty());
}

TEST_F(CopilotNotifyTest, SceneChangesGainMissingPlatformFields)
{
    call(copilot, QStringLiteral("registerSceneNotify"), {function(12)});
    struct Case
    {
        QVariantMap scene;
        QVariantMap delivered;
    };
    const QString app = QCoreApplication::applicationName();
    // Only absent keys are filled in. The first scene lacks all three and gets "ZEL", "zel-pc" and
    // the application name; in the second the empty client_type counts as present and stays empty.
    const Case cases[] = {
        {{{QStringLiteral("scene"), QStringLiteral("s")}},
         {{QStringLiteral("scene"), QStringLiteral("s")}, {QStringLiteral("product"), QStringLiteral("ZEL")},
          {QStringLiteral("client_type"), QStringLiteral("zel-pc")}, {QStringLiteral("component"), app}}},
        {{{QStringLiteral("product"), QStringLiteral("P")}, {QStringLiteral("client_type"), QStringLiteral("")},
          {QStringLiteral("component"), QStringLiteral("C")}},
         {{QStringLiteral("product"), QStringLiteral("P")}, {QStringLiteral("client_type"), QStringLiteral("")},
          {QStringLiteral("component"), QStringLiteral("C")}}},
    };
    for (const Case& c : cases) {
        core().calls.clear();
        ASSERT_TRUE(manager.changeScene(id, c.scene));
        EXPECT_EQ(onlyDelivery(12), c.delivered);
    }
}

TEST_F(CopilotNotifyTest, QuoteChangesArriveUnchangedEveryTime)
{
    call(copilot, QStringLiteral("registerQuoteNotify"), {function(13)});
    const QVariantMap quote{{QStringLiteral("quote_id"), QStringLiteral("q1")}, {QStringLiteral("text"), QStringLiteral("t")}};
    // The same quote is sent twice on purpose: equal values are not merged, and the stored
    // callback is not used up by its first delivery.
    ASSERT_TRUE(manager.changeQuote(id, quote));
    ASSERT_TRUE(manager.changeQuote(id, quote));
    const auto calls = callsTo(core(), 13);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(callbackArgs(calls[1]).data, quote);
}

// registerReplyQuestionCb and receiveQuestion share one callback slot, and the last function
// stored gets the replies: 15 takes over from 14, and later 16 from 15.
TEST_F(CopilotNotifyTest, QuestionRepliesStreamToTheLatestReplyCallback)
{
    call(copilot, QStringLiteral("registerReplyQuestionCb"), {function(14)});
    call(copilot, QStringLiteral("receiveQuestion"), {json({{QStringLiteral("bubble_id"), QStringLiteral("b1")}}), function(15)});
    drainEvents();
    EXPECT_TRUE(callsTo(core(), 14).empty());
    const auto replies = callsTo(core(), 15);
    ASSERT_EQ(replies.size(), 3u);
    // The three parts must arrive in order, numbered 0, 1 and 2, each with the bubble id of the
    // question.
    for (int seq = 0; seq < 3; ++seq) {
        const QVariantMap data = callbackArgs(replies[seq]).data;
        EXPECT_EQ(data.value(QStringLiteral("bubble_id")).toString(), QStringLiteral("b1"));
        EXPECT_EQ(data.value(QStringLiteral("msg_seq")).toInt(), seq);
    }

    // registerReplyQuestionCb replaces it again.
    call(copilot, QStringLiteral("registerReplyQuestionCb"), {function(16)});
    // This reply is delivered within the call, so no drain is needed before the checks.
    ASSERT_TRUE(manager.answerQuestion(id, {{QStringLiteral("bubble_id"), QStringLiteral("b2")}}));
    // Still the three parts from before, so the replaced function did not get the new reply.
    EXPECT_EQ(callsTo(core(), 15).size(), 3u);
    EXPECT_EQ(onlyDelivery(16).value(QStringLiteral("bubble_id")).toString(), QStringLiteral("b2"));
}

// The callback key is the bubble id, an underscore and the trigger id, with an absent part left
// empty: "b" and "t" give "b_t", "t2" alone gives "_t2" and "zz" alone gives "zz_".
TEST_F(CopilotNotifyTest, BubbleAnswersFindTheirCallbackByBubbleAndTriggerId)
{
    const auto trigger = [&](const QVariantMap& data, int functionId) {
        return call(copilot, QStringLiteral("triggerBubble"),
                    {json({{QStringLiteral("trigger_type"), QStringLiteral("click")}, {QStringLiteral("data"), data}}),
                     function(functionId)});
    };
    const QVariantMap both{{QStringLiteral("bubble_id"), QStringLiteral("b")}, {QStringLiteral("trigger_id"), QStringLiteral("t")}};
    ASSERT_EQ(trigger(both, 17).status, 0);
    ASSERT_EQ(trigger(both, 18).status, 0); // same key: replaces 17
    ASSERT_EQ(trigger({{QStringLiteral("trigger_id"), QStringLiteral("t2")}}, 19).status, 0); // key "_t2"
    drainEvents();
    // Function 17 was replaced before the loop turned, so the answer to its own trigger goes to 18
    // as well, which explains the two calls counted next.
    EXPECT_TRUE(callsTo(core(), 17).empty());
    const auto second = callsTo(core(), 18);
    ASSERT_EQ(second.size(), 2u); // both answers under "b_t", the entry stays
    EXPECT_EQ(callbackArgs(second[0]).data.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(onlyDelivery(19).value(QStringLiteral("trigger_id")).toString(), QStringLiteral("t2"));

    LogCapture log;
    core().calls.clear();
    // The send succeeds because the copilot exists; only the lookup of "zz_" fails, and that ends
    // in a log line and no call.
    ASSERT_TRUE(manager.answerBubble(id, {{QStringLiteral("bubble_id"), QStringLiteral("zz")}}));
    EXPECT_TRUE(core().calls.empty());
    EXPECT_TRUE(log.contains(
        QStringLiteral("copilot_id: %1, triggerJsCbId: zz_, jsCallBackFunc is not existed").arg(id)));
}

TEST_F(CopilotNotifyTest, TriggerWithoutCallbackIsSentButStoresNothing)
{
    call(copilot, QStringLiteral("triggerBubble"),
         {json({{QStringLiteral("trigger_type"), QStringLiteral("click")},
                {QStringLiteral("data"), QVariantMap{{QStringLiteral("bubble_id"), QStringLiteral("b")}}}})});
    // The request reaches the manager within the call, while its answer waits for the drain below
    // and then finds nothing stored under "b_".
    EXPECT_EQ(manager.count(QStringLiteral("triggerBubble")), 1);
    LogCapture log;
    drainEvents();
    EXPECT_TRUE(core().calls.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("triggerJsCbId: b_, jsCallBackFunc is not existed")));
}

TEST_F(CopilotNotifyTest, NotificationWithoutStoredCallbackIsHandedOverEmpty)
{
    // Nothing was registered for quotes, yet the function caller is still invoked, with an empty
    // function and an invalid context. Bubble answers differ: without a stored callback they are
    // logged and dropped.
    handleOf(copilot)->onQuoteChangedCallback({{QStringLiteral("quote_id"), QStringLiteral("q")}});
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_EQ(core().calls[0].function.vt(), VT_EMPTY);
    EXPECT_FALSE(core().calls[0].context.isValid());
}

TEST_F(CopilotNotifyTest, WithoutFunctionCallServiceNothingIsDelivered)
{
    call(copilot, QStringLiteral("registerQuoteNotify"), {function(13)});
    // With the service withheld the manager's send still returns true, so its return value does
    // not tell whether the page was reached.
    core().offerFunctionCaller = false;
    ASSERT_TRUE(manager.changeQuote(id, {{QStringLiteral("quote_id"), QStringLiteral("q")}}));
    EXPECT_TRUE(core().calls.empty());
}

TEST_F(CopilotNotifyTest, RegistrationsWithoutManagerAreKeptForLaterNotifications)
{
    // The manager has to be off while the callback is registered, since the test is about the
    // handle storing it with no manager to inform.
    manager.switchOff();
    call(copilot, QStringLiteral("registerSceneNotify"), {function(12)});
    manager.install();
    // The slot is called directly, so the delivery rests on what the handle stored and not on
    // anything the manager remembers.
    handleOf(copilot)->onSceneChangedCallback({{QStringLiteral("scene"), QStringLiteral("s")}});
    EXPECT_EQ(onlyDelivery(12).value(QStringLiteral("scene")).toString(), QStringLiteral("s"));
}

// Ends the instance through the registry, as TearDown does, and not through the page's destroy;
// the queued replies must be dropped on this path too.
TEST_F(CopilotNotifyTest, AnswersAfterTheInstanceIsGoneReachNothing)
{
    call(copilot, QStringLiteral("receiveQuestion"), {json({{QStringLiteral("bubble_id"), QStringLiteral("b1")}}), function(15)});
    call(copilot, QStringLiteral("registerSceneNotify"), {function(12)});
    // The instance ends before the manager's queued replies run.
    KCommonAIHandle::instance()->onCopilotDestroy(id);
    drainEvents();
    EXPECT_TRUE(core().calls.empty());
    // False means that the manager no longer reaches a copilot under this id.
    EXPECT_FALSE(manager.changeScene(id, {{QStringLiteral("scene"), QStringLiteral("s")}}));
}

TEST_F(CopilotNotifyTest, AfterDestroyNoNotificationReachesThePage)
{
    // A manager that still calls its targets in the turn between the page's destroy and the
    // handle's deletion: the page hears nothing, not even through a callback stored then.
    manager.setAutoAnswer(false);
    const QVariantMap bubble{{QStringLiteral("bubble_id"), QStringLiteral("b")}, {QStringLiteral("trigger_id"), QStringLiteral("t")}};
    call(copilot, QStringLiteral("registerEventNotify"), {function(11)});
    call(copilot, QStringLiteral("registerSceneNotify"), {function(12)});
    call(copilot, QStringLiteral("receiveQuestion"), {json({{QStringLiteral("bubble_id"), QStringLiteral("b")}}), function(15)});
    call(copilot, QStringLiteral("triggerBubble"),
         {json({{QStringLiteral("trigger_type"), QStringLiteral("click")}, {QStringLiteral("data"), bubble}}), function(17)});
    call(copilot, QStringLiteral("getSessMsgHistory"), {json({{QStringLiteral("data"), QStringLiteral("{}")}}), function(18)});
    // Fetched before the destroy and used after it. The pointer is valid only until the event loop
    // turns, so nothing below may drain events.
    VIraduzuHandle* handle = handleOf(copilot);
    ASSERT_EQ(call(copilot, QStringLiteral("destroy")).status, 0);
    // A registration after the destroy is refused as on a gone instance: nothing is stored.
    const CallResult late = call(copilot, QStringLiteral("registerQuoteNotify"), {function(13)});
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.errorText(), QStringLiteral("empty inner"));
    // A refused registration must not keep a reference to the function either, or it would outlive
    // the call for no use.
    EXPECT_EQ(liveFunctions(13), 0);

    const QString destroyed = QStringLiteral("copilot_id: %1, copilot has been destroyed").arg(id);
    struct Case
    {
        const char* slot;
        std::function<void()> notify;
        QString logged;
    };
    // The first four slots report the destroyed copilot itself. The bubble and history slots
    // report a missing callback instead, which shows that the functions 17 and 18 stored before
    // the destroy are gone; the bubble's key is "b_t".
    const Case cases[] = {
        {"onEventNotifyCallback", [&] { handle->onEventNotifyCallback(QStringLiteral("ev.doc"), {}); }, destroyed},
        {"onSceneChangedCallback", [&] { handle->onSceneChangedCallback({}); }, destroyed},
        {"onQuoteChangedCallback", [&] { handle->onQuoteChangedCallback({}); }, destroyed},
        {"onReceiveQuestionCallback", [&] { handle->onReceiveQuestionCallback(bubble); }, destroyed},
        {"onTriggerBubbleCallback", [&] { handle->onTriggerBubbleCallback(bubble); },
         QStringLiteral("copilot_id: %1, triggerJsCbId: b_t, jsCallBackFunc is not existed").arg(id)},
        {"onGetSessMsgHistoryCallback", [&] { handle->onGetSessMsgHistoryCallback({}); },
         QStringLiteral("copilot_id: %1, m_getSessMsgHistoryJsCb is empty").arg(id)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // A new capture for each slot keeps a line logged by an earlier one from satisfying this
        // check, as four of them expect the same text.
        LogCapture log;
        c.notify();
        EXPECT_TRUE(core().calls.empty());
        EXPECT_TRUE(log.contains(c.logged));
    }
    // What the manager asks of the handle itself is still answered.
    EXPECT_TRUE(copilottest::isCompactId(handle->onEventNotifyCallback(QStringLiteral("event_create_bubble_id"), {}).toString(),
                                         QStringLiteral("_")));
}

} // namespace
