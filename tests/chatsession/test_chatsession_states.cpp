// Establishing, closing and messaging a chat session through the page's object.

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>

#include "chatsession/kjobjchatsession.h"
#include "chatsessiontestkit.h"

using namespace testkit;
using chattest::ChatSessionTest;
using chattest::objectParam;
using chattest::requests;
using chattest::service;

namespace {

// Reads one member of the result map as text. A missing member gives an empty string, so comparing
// with an empty string cannot tell "absent" from "empty".
QString text(const CallResult& r, const char* member)
{
    return r.map().value(QLatin1String(member)).toString();
}

TEST(ChatSessionRegistration, ElevenAsyncMethodsWithTheirParameters)
{
    // One row of the expected registration; a null description means that the parameter is
    // registered without one.
    struct Expected
    {
        const wchar_t* name;
        std::vector<std::pair<qint32, const wchar_t*>> params;
    };
    // The rows are compared by index, so their order is part of the check: a method added or moved
    // in members() needs the same change here.
    const std::vector<Expected> expected{
        {L"addChatSessionEstablistedListener", {{0xc, nullptr}}},
        {L"removeChatSessionEstablistedListener", {}},
        {L"addChatSessionClosedListener", {{0xc, nullptr}}},
        {L"removeChatSessionClosedListener", {}},
        {L"getChatSessionId", {}},
        {L"establishChatSession", {{0x8003, L"{platform_info}"}}},
        {L"closeChatSession", {}},
        {L"chatMsgComment", {{0x8003, L"{data, source}"}, {0xc, nullptr}}},
        {L"commitTask", {{0x8003, L"{data, source}"}, {0xc, nullptr}}},
        {L"chatVyCreateMsg", {{0x8003, L"{data, source}"}, {0xc, nullptr}}},
        {L"chatVyInsightMsg", {{0x8003, L"{data, source}"}, {0xc, nullptr}}},
    };
    const KJSMemberList members = KJObjChatSession::members();
    // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(members.size(), expected.size());
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(QString::fromWCharArray(expected[i].name).toStdString());
        EXPECT_EQ(std::wstring(members[i].name), std::wstring(expected[i].name));
        EXPECT_EQ(members[i].flags, 0x40000100u);
        EXPECT_EQ(members[i].resultType, 0x8003);
        // Also an ASSERT, since the inner loop reads the expected parameters up to the registered
        // count.
        ASSERT_EQ(members[i].paramCount, int(expected[i].params.size()));
        for (int p = 0; p < members[i].paramCount; ++p) {
            EXPECT_EQ(members[i].params[p].type, expected[i].params[p].first);
            const wchar_t* description = members[i].params[p].description;
            const wchar_t* wanted = expected[i].params[p].second;
            EXPECT_EQ(description ? std::wstring(description) : std::wstring(L"<none>"),
                      wanted ? std::wstring(wanted) : std::wstring(L"<none>"));
        }
    }
}

TEST(ChatSessionRegistration, EveryMethodWithoutObjectAnswersEmptyThis)
{
    for (const KJSMember& m : KJObjChatSession::members()) {
        const JSCallContext context = pageContext();
        JSApiArguments arguments;
        KJSVariant result;
        KJSVariant error;
        // The handler is called as the script engine would call it, but with a null object. Each
        // method has to check this before it touches anything: it returns 1, fills the error and
        // leaves the result empty.
        EXPECT_EQ(reinterpret_cast<JSMethodHandler>(m.handler)(nullptr, &context, &arguments, &result, &error), 1);
        EXPECT_EQ(error.bstrText(), QStringLiteral("empty this"));
        EXPECT_EQ(result.vt(), VT_EMPTY);
    }
}

TEST_F(ChatSessionTest, BeforeEstablishmentNothingCanBeSent)
{
    // Asking for the id is not an error at this stage: the call succeeds and the id is an empty
    // string.
    CallResult id = call(session, QStringLiteral("getChatSessionId"));
    EXPECT_EQ(id.status, 0);
    EXPECT_EQ(id.map().value(QStringLiteral("data")).toMap(), (QVariantMap{{QStringLiteral("chat_sess_id"), QString()}}));

    const QString noProxy = QStringLiteral("m_copilotClientSessionProxy is null, chat session is not been established");
    struct Case
    {
        const char* method;
        KJSVariantList arguments;
        QString message;
    };
    // The cases also fix the order of the checks. There is no proxy in any of them, yet empty or
    // missing "data" is reported first; only with "data" present does the missing proxy come up.
    // The establish case passes "platform" instead of "platform_info", so the parameter counts as
    // null.
    const Case cases[] = {
        {"closeChatSession", {}, noProxy},
        {"chatMsgComment", {json({{QStringLiteral("data"), QString()}}), function(1)}, QStringLiteral("data param is empty")},
        {"chatMsgComment", {json({{QStringLiteral("data"), QStringLiteral("{}")}}), function(1)}, noProxy},
        {"commitTask", {json({{QStringLiteral("data"), QStringLiteral("{}")}}), function(1)}, noProxy},
        {"chatVyCreateMsg", {json({{QStringLiteral("source"), QStringLiteral("s")}}), function(1)}, QStringLiteral("data param is empty")},
        {"chatVyInsightMsg", {json({{QStringLiteral("data"), QStringLiteral("{}")}}), function(1)}, noProxy},
        {"establishChatSession", {json({{QStringLiteral("platform"), QVariantMap()}})}, QStringLiteral("platform_info param is null")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        CallResult r = call(session, QLatin1String(c.method), c.arguments);
        // These failures come back in the result map, with success false and a message, besides
        // the status 1.
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.map().value(QStringLiteral("success")).toBool());
        EXPECT_EQ(text(r, "message"), c.message);
    }
    for (const char* method : {"establishChatSession", "chatMsgComment"}) {
        // A plain string instead of a JSON object is refused earlier and in another way: the error
        // is set and the result map is not written at all.
        CallResult r = call(session, QLatin1String(method), {KJSVariant::fromString(QStringLiteral("x"))});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errorText(), QStringLiteral("empty json obj"));
        EXPECT_TRUE(r.untouched());
    }
    // Holds for all the calls above: a refused call must not leave a request behind.
    EXPECT_TRUE(service().requests().isEmpty());
}

TEST_F(ChatSessionTest, EstablishmentSendsScenesAndPlatformAndSignalsTheSessionId)
{
    // Type and scenes are set before establishing because the request takes them from the manager;
    // the page does not pass them.
    manager.setSessionType(5);
    manager.setSessionScenes({SessionScene{2, QStringLiteral("sheet")}});
    const JSCallContext listenerContext = pageContext(31, 310);
    ASSERT_EQ(call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(31)}, listenerContext).status, 0);

    // The page claims the product "X" on purpose; the request below must carry "ZEL" instead,
    // while "os" goes through unchanged.
    CallResult r = establish({{QStringLiteral("os"), QStringLiteral("linux")}, {QStringLiteral("product"), QStringLiteral("X")}});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool());

    const auto sent = requests("get_chat_session");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].slot, QStringLiteral("onEstablishChatSessionResult"));
    EXPECT_TRUE(sent[0].hasReceiver);
    EXPECT_EQ(sent[0].params.value(QStringLiteral("source")).toString(), QCoreApplication::applicationName());
    const QVariantMap data = objectParam(sent[0].params.value(QStringLiteral("data")));
    EXPECT_EQ(data.value(QStringLiteral("sess_type")).toInt(), 5);
    // A scene is sent as an object with its number under "type" and its text under "symbol", so
    // {2, "sheet"} becomes type 2, symbol "sheet".
    EXPECT_EQ(data.value(QStringLiteral("scenes")).toList(),
              (QVariantList{QVariantMap{{QStringLiteral("type"), 2}, {QStringLiteral("symbol"), QStringLiteral("sheet")}}}));
    // Comparing the whole map shows that the fixed members are added to those of the page and that
    // nothing else slips in.
    EXPECT_EQ(data.value(QStringLiteral("platform_info")).toMap(),
              (QVariantMap{{QStringLiteral("os"), QStringLiteral("linux")},
                           {QStringLiteral("product"), QStringLiteral("ZEL")},
                           {QStringLiteral("client_type"), QStringLiteral("zel-pc")},
                           {QStringLiteral("component"), QCoreApplication::applicationName()}}));

    // The return value above only says that the request went out; the session id comes later,
    // through the listener.
    ASSERT_TRUE(waitForCalls(31, 1));
    const auto deliveries = callsTo(31);
    const RecordedCall& delivered = deliveries[0];
    EXPECT_EQ(delivered.context.id, 31);
    EXPECT_EQ(delivered.flag, 1);
    const CallbackArgs args = callbackArgs(delivered);
    EXPECT_TRUE(args.success);
    const QString chatSessId = args.data.value(QStringLiteral("chat_sess_id")).toString();
    EXPECT_FALSE(chatSessId.isEmpty());
    // The task id is that of the request, which lets the page match event and call. On success
    // both error members are still there, as empty strings.
    EXPECT_EQ(args.data, (QVariantMap{{QStringLiteral("task_id"), sent[0].taskId},
                                      {QStringLiteral("chat_sess_id"), chatSessId},
                                      {QStringLiteral("error_code"), QString()},
                                      {QStringLiteral("error_message"), QString()}}));

    // The manager learns the proxy; the session id is now the library's.
    const auto told = manager.callsOf(QStringLiteral("setChatSessionProxy"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].copilotId, copilotId);
    EXPECT_EQ(told[0].arguments, (QVariantList{true}));
    EXPECT_EQ(call(session, QStringLiteral("getChatSessionId")).map().value(QStringLiteral("data")).toMap(),
              (QVariantMap{{QStringLiteral("chat_sess_id"), chatSessId}}));
    const QString bubbleId = call(copilot, QStringLiteral("createBubbleId")).map().value(QStringLiteral("data")).toMap().value(QStringLiteral("bubble_id")).toString();
    // Bubble ids start with the session id and an underscore, so they depend on the id that the
    // answer brought.
    EXPECT_TRUE(copilottest::isCompactId(bubbleId, chatSessId + QLatin1Char('_'))) << bubbleId.toStdString();
}

TEST_F(ChatSessionTest, OnlyTheLatestEstablishmentIsAnswered)
{
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(31)});
    LogCapture log;
    // Counted before the first call, so the difference shows how many channels the two calls
    // opened together.
    const int channels = service().liveChannels();
    ASSERT_EQ(establish().status, 0);
    ASSERT_EQ(establish().status, 0); // before any answer
    const auto sent = requests("get_chat_session");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(service().liveChannels(), channels + 1); // one proxy, reused

    // The second call replaced the remembered task id, so the answer to the first no longer
    // matches and is dropped with this warning.
    ASSERT_TRUE(waitForLog(log, QStringLiteral("m_chatSessionEstablishedTaskId is not same with taskId of responsed")));
    ASSERT_TRUE(waitForCalls(31, 1));
    // Gives a wrongly accepted second answer the chance to arrive before the calls are counted.
    drainEvents();
    const auto calls = callsTo(31);
    ASSERT_EQ(calls.size(), 1u);
    // The one delivered answer belongs to the second request, not to whichever came first.
    EXPECT_EQ(callbackArgs(calls[0]).data.value(QStringLiteral("task_id")).toString(), sent[1].taskId);
}

TEST_F(ChatSessionTest, AnswersWithoutUsableDataStillSignalWithAnEmptyId)
{
    struct Case
    {
        QJsonObject answer;
        QString warning;
    };
    // Two ways to have no usable data: the member is missing, or it holds text that is not JSON.
    // Each has its own warning, but the page sees the same event.
    const Case cases[] = {
        {QJsonObject{}, QStringLiteral("data of copilotIpcResult is null")},
        {QJsonObject{{QStringLiteral("data"), QStringLiteral("no json")}}, QStringLiteral("fail to JsonHelper::convertStringToQJson")},
    };
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(31)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        // The listener stays registered across both rounds, so without clearing, the wait would be
        // satisfied by the previous round's call.
        core().calls.clear();
        script({{QStringLiteral("get_chat_session"), QJsonArray{c.answer}}});
        LogCapture log;
        ASSERT_EQ(establish().status, 0);
        ASSERT_TRUE(waitForCalls(31, 1));
        const QVariantMap data = callbackArgs(callsTo(31)[0]).data;
        // The event is still sent, so a page waiting for it is not left hanging; it has to look at
        // the id, because the error code is empty as well.
        EXPECT_EQ(data.value(QStringLiteral("chat_sess_id")).toString(), QString());
        EXPECT_EQ(data.value(QStringLiteral("error_code")).toString(), QString());
        EXPECT_EQ(log.count(c.warning), 1);
    }
}

TEST_F(ChatSessionTest, FailedEstablishmentIsSignalledAndACloseFailsWithoutSending)
{
    // The script must be in place before establish(), which sends the request that this answer is
    // for.
    script({{QStringLiteral("get_chat_session"),
             QJsonArray{QJsonObject{{QStringLiteral("error_code"), QStringLiteral("E1")}, {QStringLiteral("error_message"), QStringLiteral("bad")}}}}});
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(31)});
    call(session, QStringLiteral("addChatSessionClosedListener"), {function(32)});
    LogCapture log;
    // Sending worked, so the status is 0; the failure travels in the event as E1 and "bad".
    ASSERT_EQ(establish().status, 0);
    ASSERT_TRUE(waitForCalls(31, 1));
    const QVariantMap data = callbackArgs(callsTo(31)[0]).data;
    EXPECT_EQ(data.value(QStringLiteral("error_code")).toString(), QStringLiteral("E1"));
    EXPECT_EQ(data.value(QStringLiteral("error_message")).toString(), QStringLiteral("bad"));
    EXPECT_EQ(data.value(QStringLiteral("chat_sess_id")).toString(), QString());
    EXPECT_TRUE(log.contains(prefix() + QStringLiteral(", fail to establishChatSession")));
    EXPECT_EQ(manager.count(QStringLiteral("setChatSessionProxy")), 1); // told after a failure too

    // Its answer would be refused, so the close fails at once and sends nothing.
    CallResult closed = call(session, QStringLiteral("closeChatSession"));
    // The proxy exists after the failed attempt, so the close gets past the proxy check and stops
    // at the empty task id. That is why the message differs from the one before any establishment.
    EXPECT_EQ(closed.status, 1);
    EXPECT_FALSE(closed.map().value(QStringLiteral("success")).toBool());
    EXPECT_EQ(text(closed, "message"),
              QStringLiteral("m_chatSessionEstablishedTaskId is empty, chat session is not been established"));
    EXPECT_TRUE(requests("close_session").isEmpty());
    // Turns the event loop so that a closed event still under way would show up in the next check.
    drainEvents();
    EXPECT_TRUE(callsTo(32).empty());

    // A close answer that arrives anyway is still refused.
    mirelo::VIraduzuIpcResult answer;
    answer.values.insert(QStringLiteral("msg_finished"), true);
    // The slot is called directly because no close request was sent that could produce an answer.
    // Even a finished answer without an error must not reach listener 32.
    chatHandle()->onCloseChatSessionCallback(QStringLiteral("late"), answer);
    EXPECT_TRUE(log.contains(prefix() + QStringLiteral(", errorMsg: m_chatSessionEstablishedTaskId is empty")));
    EXPECT_TRUE(callsTo(32).empty());

    // One chat session per instance, also after a failure.
    EXPECT_EQ(text(call(copilot, QStringLiteral("getChatSession")), "message"), QStringLiteral("chatSession has been created"));
}

TEST_F(ChatSessionTest, CloseIsSignalledWithTheResultAndTheSessionCanBeReopened)
{
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(31)});
    call(session, QStringLiteral("addChatSessionClosedListener"), {function(32)});
    ASSERT_EQ(establish().status, 0);
    ASSERT_TRUE(waitForCalls(31, 1));
    // Taken once the proxy exists, so that reopening must leave the number unchanged.
    const int channels = service().liveChannels();

    ASSERT_EQ(call(session, QStringLiteral("closeChatSession")).status, 0);
    const auto sent = requests("close_session");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].hasReceiver);
    EXPECT_EQ(sent[0].slot, QStringLiteral("onCloseChatSessionCallback"));
    EXPECT_EQ(sent[0].params.value(QStringLiteral("source")).toString(), QCoreApplication::applicationName());
    ASSERT_TRUE(waitForCalls(32, 1));
    const QVariantMap closed = callbackArgs(callsTo(32)[0]).data;
    // Unlike the established event, the closed event carries no task id, so the page cannot match
    // it to a particular call.
    EXPECT_FALSE(closed.contains(QStringLiteral("task_id")));
    EXPECT_EQ(closed.value(QStringLiteral("error_code")).toString(), QString());
    // "data" arrives as an object (the library echoes the request).
    EXPECT_EQ(closed.value(QStringLiteral("data")).toMap().value(QStringLiteral("method")).toString(), QStringLiteral("close_session"));
    // A close clears the id, so the page sees the same empty string as before the first
    // establishment.
    EXPECT_EQ(call(session, QStringLiteral("getChatSessionId")).map().value(QStringLiteral("data")).toMap().value(QStringLiteral("chat_sess_id")).toString(),
              QString());

    ASSERT_EQ(establish().status, 0); // the same proxy again
    EXPECT_EQ(service().liveChannels(), channels);
    // The calls were not cleared, so two means the first establishment plus the reopened one.
    ASSERT_TRUE(waitForCalls(31, 2));
}

TEST_F(ChatSessionTest, FailedCloseIsSignalledAndAStaleCloseAnswerRefused)
{
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(31)});
    call(session, QStringLiteral("addChatSessionClosedListener"), {function(32)});
    ASSERT_EQ(establish().status, 0);
    ASSERT_TRUE(waitForCalls(31, 1));
    // The error is scripted only after the session is open, so that the close alone fails.
    script({{QStringLiteral("close_session"),
             QJsonArray{QJsonObject{{QStringLiteral("error_code"), QStringLiteral("C1")}, {QStringLiteral("error_message"), QStringLiteral("no")}}}}});
    LogCapture log;
    ASSERT_EQ(call(session, QStringLiteral("closeChatSession")).status, 0);
    // The second close goes out before the first is answered and takes over the remembered task
    // id, which makes the first answer stale.
    ASSERT_EQ(call(session, QStringLiteral("closeChatSession")).status, 0);
    ASSERT_TRUE(waitForCalls(32, 1));
    ASSERT_TRUE(waitForLog(log, QStringLiteral("m_chatSessionClosedTaskId is not same with taskId of responsed")));
    drainEvents();
    const auto calls = callsTo(32);
    // Two closes give one event: the stale answer is only logged, and the failure C1 of the latest
    // close is what the page hears.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(callbackArgs(calls[0]).data.value(QStringLiteral("error_code")).toString(), QStringLiteral("C1"));
    EXPECT_TRUE(log.contains(prefix() + QStringLiteral(", fail to closeChatSession")));
}

TEST_F(ChatSessionTest, MessagesGoOutAndTheirAnswersStream)
{
    ASSERT_EQ(establish().status, 0);
    struct Case
    {
        const char* method;
        const char* ipc;
    };
    const Case cases[] = {{"chatMsgComment", "chat_msg_comment"},
                          {"commitTask", "commit_task"},
                          {"chatVyCreateMsg", "chat_vy_create_msg"},
                          {"chatVyInsightMsg", "chat_vy_insight_msg"}};
    int functionId = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        ++functionId;
        script({{QLatin1String(c.ipc),
                 QJsonArray{QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("piece"), 1}}}, {QStringLiteral("msg_finished"), false}},
                            QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("piece"), 2}}}}}}});
        LogCapture log;
        const JSCallContext context = pageContext(functionId, 500);
        CallResult r = call(session, QLatin1String(c.method),
                            {json({{QStringLiteral("data"), QStringLiteral("{\"q\":1}")}, {QStringLiteral("source"), QStringLiteral("pane")}}),
                             function(functionId)},
                            context);
        EXPECT_EQ(r.status, 1); // these answer 1 whatever happens
        EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool());
        const QString taskId = r.map().value(QStringLiteral("data")).toMap().value(QStringLiteral("task_id")).toString();
        const auto sent = requests(c.ipc);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].taskId, taskId);
        EXPECT_EQ(sent[0].slot, QStringLiteral("onHandleResponseResult"));
        EXPECT_EQ(sent[0].params.value(QStringLiteral("source")).toString(), QStringLiteral("pane"));
        EXPECT_EQ(objectParam(sent[0].params.value(QStringLiteral("data"))), (QVariantMap{{QStringLiteral("q"), 1}}));

        ASSERT_TRUE(waitForCalls(functionId, 2));
        const auto calls = callsTo(functionId);
        for (int piece = 1; piece <= 2; ++piece) {
            const QVariantMap data = callbackArgs(calls[piece - 1]).data;
            EXPECT_EQ(calls[piece - 1].context.id, functionId);
            EXPECT_EQ(data.value(QStringLiteral("task_id")).toString(), taskId);
            EXPECT_EQ(data.value(QStringLiteral("data")).toMap(), (QVariantMap{{QStringLiteral("piece"), piece}}));
            EXPECT_EQ(data.value(QStringLiteral("msg_finished")).toBool(), piece == 2);
        }
        EXPECT_TRUE(log.contains(prefix() + QStringLiteral(", taskId: %1, response is finished").arg(taskId)));
        // Each answer's line shows the answer itself.
        const QString received = prefix() + QStringLiteral(", taskId: %1, result: {").arg(taskId);
        int shown = 0;
        for (const QString& line : log.lines())
            shown += line.contains(received) && line.contains(QLatin1String("\"msg_finished\":"))
                     && line.contains(QLatin1String("piece"));
        EXPECT_EQ(shown, 2);
    }
}

TEST_F(ChatSessionTest, FailedAnswerEndsTheRequestAndLaterAnswersAreDropped)
{
    ASSERT_EQ(establish().status, 0);
    // The first answer has an error but also says that more will follow. The error wins: the
    // request ends there and the second answer finds no entry.
    script({{QStringLiteral("commit_task"),
             QJsonArray{QJsonObject{{QStringLiteral("error_code"), QStringLiteral("X")}, {QStringLiteral("error_message"), QStringLiteral("m")},
                                    {QStringLiteral("msg_finished"), false}},
                        QJsonObject{{QStringLiteral("data"), QJsonObject{}}}}}});
    LogCapture log;
    CallResult r = call(session, QStringLiteral("commitTask"), {json({{QStringLiteral("data"), QStringLiteral("{}")}}), function(61)});
    const QString taskId = r.map().value(QStringLiteral("data")).toMap().value(QStringLiteral("task_id")).toString();
    // This line is logged for the second answer, so both have been handled by the time the calls
    // are counted.
    ASSERT_TRUE(waitForLog(log, QStringLiteral("errorMsg: requestId is not in m_requestIdJsCallBack")));
    const auto calls = callsTo(61);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(callbackArgs(calls[0]).data.value(QStringLiteral("error_code")).toString(), QStringLiteral("X"));
    EXPECT_TRUE(log.contains(prefix() + QStringLiteral(", taskId: %1, fail to request").arg(taskId)));
}

TEST_F(ChatSessionTest, MessageWithoutCallbackGoesWithItsFinishedAnswer)
{
    // One answer more after the end: it finds no entry.
    script({{QStringLiteral("chat_msg_comment"),
             QJsonArray{QJsonObject{{QStringLiteral("msg_finished"), true}},
                        QJsonObject{{QStringLiteral("msg_finished"), false}}}}});
    ASSERT_EQ(establish().status, 0);
    LogCapture log;
    // No function is passed, which is allowed: the message is sent and reported as a success.
    CallResult r = call(session, QStringLiteral("chatMsgComment"), {json({{QStringLiteral("data"), QStringLiteral("{}")}})});
    EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool());
    ASSERT_TRUE(waitForLog(log, prefix() + QStringLiteral(", errorMsg: requestId is not in m_requestIdJsCallBack")));
    // Logged once, for the finished answer, which still finds its entry although there is no
    // function to call. That answer removes the entry, so the extra one fails at the lookup
    // instead.
    EXPECT_EQ(log.count(prefix() + QStringLiteral(", errorMsg: jsCallBackFunc is empty")), 1);
    EXPECT_EQ(log.count(QStringLiteral("response is finished")), 1);
    EXPECT_TRUE(core().calls.empty());
}

TEST_F(ChatSessionTest, WebViewDestructionClosesTheSessionWithoutReceiver)
{
    views.createWebview(QStringLiteral("view_chat"));
    // The view id ties this copilot to the web view; destroying the view is then enough to end it,
    // without a destroy call from the page.
    IJSExtentionObject* bound = createCopilot({{QStringLiteral("view_id"), QStringLiteral("view_chat")}});
    IJSExtentionObject* boundSession = hold(call(bound, QStringLiteral("getChatSession")).result);
    call(boundSession, QStringLiteral("addChatSessionClosedListener"), {function(71)});
    // An empty "platform_info" is accepted; only a missing one is refused.
    ASSERT_EQ(call(boundSession, QStringLiteral("establishChatSession"),
                   {json({{QStringLiteral("platform_info"), QVariantMap()}})}).status, 0);
    const int channels = service().liveChannels();
    // Forgets the establishing request, so the requests seen from here on come from the
    // destruction.
    service().clearRequests();

    views.destroyWebview(QStringLiteral("view_chat"));
    auto closes = requests("close_session");
    // The close is sent while the view is being destroyed, before the event loop turns again.
    ASSERT_EQ(closes.size(), 1);
    // With neither receiver nor slot the answer cannot come back to a handle that is about to go.
    // It is also why listener 71 hears nothing.
    EXPECT_FALSE(closes[0].hasReceiver);
    EXPECT_TRUE(closes[0].slot.isEmpty());
    EXPECT_EQ(manager.count(QStringLiteral("destroyComponentCopilot")), 1);

    // One turn later the instance, its chat session and its channel are gone; the
    // proxy had already closed, so nothing more is sent.
    drainEvents();
    EXPECT_EQ(service().liveChannels(), channels - 1);
    EXPECT_EQ(requests("close_session").size(), 1);
    EXPECT_EQ(call(boundSession, QStringLiteral("getChatSessionId")).errorText(), QStringLiteral("empty inner"));
    // A second round of events gives a late answer to the close time to show up before the
    // listener is checked.
    drainEvents();
    EXPECT_TRUE(callsTo(71).empty());
}

TEST_F(ChatSessionTest, DestroyingAnOpenSessionClosesIt)
{
    ASSERT_EQ(establish().status, 0);
    service().clearRequests();
    QPointer<KChatSessionHandle> handle = chatHandle();
    const auto answersAsGone = [&](const char* when) {
        for (const KJSMember& m : KJObjChatSession::members()) {
            const QString method = QString::fromWCharArray(m.name);
            CallResult r = call(session, method, {json({{QStringLiteral("data"), QStringLiteral("{}")}}), function(1)});
            EXPECT_EQ(r.status, 1) << when << " " << method.toStdString();
            EXPECT_EQ(r.errorText(), QStringLiteral("empty inner")) << when << " " << method.toStdString();
            EXPECT_TRUE(r.untouched()) << when << " " << method.toStdString();
        }
    };
    call(copilot, QStringLiteral("destroy"));
    // The handle lives until the loop turns; the session already answers as gone, and
    // nothing goes out for it but the close its proxy sends when deleted.
    ASSERT_FALSE(handle.isNull());
    answersAsGone("ending");
    EXPECT_TRUE(service().requests().isEmpty());
    drainEvents();
    EXPECT_TRUE(handle.isNull());
    const auto closes = requests("close_session");
    ASSERT_EQ(closes.size(), 1);
    EXPECT_FALSE(closes[0].hasReceiver);
    EXPECT_EQ(service().requests().size(), 1);
    answersAsGone("deleted");
}

TEST_F(ChatSessionTest, AnswersQueuedWhenTheCopilotIsDestroyedReachNobody)
{
    call(session, QStringLiteral("addChatSessionEstablistedListener"), {function(91)});
    call(session, QStringLiteral("addChatSessionClosedListener"), {function(92)});
    ASSERT_EQ(establish().status, 0);
    // The establishment is finished and its call cleared first, so that any call recorded later
    // comes from the queued answers.
    ASSERT_TRUE(waitForCalls(91, 1));
    core().calls.clear();
    // Every part of the message's answer, and the close's answer, are on their way when the
    // page destroys the copilot; the handle lives one turn more.
    script({{QStringLiteral("chat_vy_create_msg"),
             QJsonArray{QJsonObject{{QStringLiteral("msg_finished"), false}}, QJsonObject{{QStringLiteral("msg_finished"), false}},
                        QJsonObject{{QStringLiteral("msg_finished"), true}}}}});
    CallResult sent = call(session, QStringLiteral("chatVyCreateMsg"),
                           {json({{QStringLiteral("data"), QStringLiteral("{}")}}), function(93)});
    ASSERT_TRUE(sent.map().value(QStringLiteral("success")).toBool());
    ASSERT_EQ(call(session, QStringLiteral("closeChatSession")).status, 0);
    // The answers have to be waiting but not yet delivered: any earlier and there is nothing to
    // refuse, any later and they reach the page before the destroy.
    ASSERT_TRUE(copilottest::waitUntilAnswersQueued());
    // Kept while the chat session still exists, because the log lines are compared after it is
    // gone.
    const QString sessionPrefix = prefix();
    LogCapture log;
    ASSERT_EQ(call(copilot, QStringLiteral("destroy")).status, 0);
    drainEvents();

    EXPECT_TRUE(core().calls.empty());
    // One line for each of the three scripted parts. The destroy has already removed the request's
    // entry, so even the first part, which is not marked as finished, finds nothing.
    EXPECT_EQ(log.count(sessionPrefix + QStringLiteral(", errorMsg: requestId is not in m_requestIdJsCallBack")), 3);
    // The close answer is refused for another reason: it has no entry to look up, so the destroyed
    // copilot itself is what stops it.
    EXPECT_TRUE(log.contains(sessionPrefix + QStringLiteral(", errorMsg: copilot has been destroyed")));
}

} // namespace
