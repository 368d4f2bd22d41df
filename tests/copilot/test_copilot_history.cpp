// Session list and message history: one stored callback per method, answers from the
// copilot client library and from the copilot manager.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <sornavel/sornavelcontrol.h>

#include "copilot/kcommonaihandle.h"
#include "copilot/viraduzuhandle.h"
#include "copilotfixture.h"

using namespace testkit;
using copilottest::CopilotTest;
using copilottest::callsTo;

namespace {

sornavel::Service& service()
{
    return sornavel::Service::instance();
}

// Brings the forms a recorded "data" value can have to one map. A QJsonObject is converted
// directly, a string or byte array is parsed as JSON text, and other values go through toMap().
// Text that holds no JSON object gives an empty map, so a comparison fails instead of crashing.
QVariantMap asMap(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QJsonObject>())
        return value.value<QJsonObject>().toVariantMap();
    if (value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray)
        return QJsonDocument::fromJson(value.toByteArray()).object().toVariantMap();
    return value.toMap();
}

// Works on one copilot made afresh for each test. The tests count recorded calls exactly, so the
// records are emptied before the test body starts.
class CopilotHistoryTest : public CopilotTest
{
protected:
    void SetUp() override
    {
        CopilotTest::SetUp();
        // The service is one shared instance, so a scenario or request list left by an earlier
        // test would carry over into this one.
        service().resetScenario();
        service().clearRequests();
        copilot = createCopilot({});
        id = idOf(copilot);
        // Creating the copilot already makes a createComponentCopilot call, so the records can be
        // emptied only after it.
        manager.clearCalls();
        core().calls.clear();
    }
    void TearDown() override
    {
        // The base teardown still turns the event loop, so the scripted answers stay loaded until
        // it is done.
        CopilotTest::TearDown();
        service().resetScenario();
    }
    // Sets the answers for one method; each request to it then gets the whole array, one answer
    // per element. A failed load ends only this helper, since ASSERT_TRUE returns from the
    // function it stands in, and the test body goes on.
    void script(const QString& method, const QJsonArray& answers)
    {
        QString error;
        ASSERT_TRUE(service().loadScenario({{QStringLiteral("methods"), QJsonObject{{method, answers}}}}, &error))
            << error.toStdString();
    }
    CallResult history(const char* method, const QVariantMap& argument, int functionId)
    {
        return call(copilot, QLatin1String(method), {json(argument), function(functionId)});
    }
    // Extra calls pass here too, because the check is "at least". A test that needs an exact
    // number must compare the size itself.
    bool waitForCalls(int functionId, size_t count)
    {
        return waitFor([&] { return callsTo(core(), functionId).size() >= count; });
    }

    IJSExtentionObject* copilot = nullptr;
    QString id;
};

// Three methods with three bad arguments each make nine refusals, and one more call per method
// passes no object at all. An object without usable "data" is answered with a message in the
// result map, whereas a value that is no object is answered through the error text.
TEST_F(CopilotHistoryTest, DataMustBeNonEmptyJsonText)
{
    const char* methods[] = {"getUserSessList", "getSessMsgHistory", "reportSessMsgHistory"};
    const QVariantMap arguments[] = {
        {{QStringLiteral("source"), QStringLiteral("pane")}},
        {{QStringLiteral("data"), QString()}},
        {{QStringLiteral("data"), QVariantMap{{QStringLiteral("page"), 1}}}}, // an object reads as empty
    };
    for (const char* method : methods) {
        for (const QVariantMap& argument : arguments) {
            CallResult r = history(method, argument, 1);
            EXPECT_EQ(r.status, 1) << method;
            EXPECT_EQ(r.map().value(QStringLiteral("message")).toString(), QStringLiteral("data param is empty")) << method;
        }
        // The text "{}" would parse as an object, but it arrives as a string value and is refused
        // as one.
        CallResult noObject = call(copilot, QLatin1String(method), {text(QStringLiteral("{}")), function(1)});
        EXPECT_EQ(noObject.status, 1) << method;
        EXPECT_EQ(noObject.errorText(), QStringLiteral("empty json obj")) << method;
    }
    EXPECT_TRUE(service().requests().isEmpty());
    EXPECT_TRUE(manager.calls().isEmpty());
}

TEST_F(CopilotHistoryTest, SessionListRequestCarriesTheCopilotsSessionAndPlatform)
{
    manager.setClientTypes({3, 7, 0});
    const QString data = QStringLiteral(
        "{\"page\":2,\"platform_info\":{\"os\":\"linux\",\"product\":\"X\",\"client_type\":\"old\"}}");
    CallResult r = history("getUserSessList", {{QStringLiteral("data"), data}, {QStringLiteral("source"), QStringLiteral("pane")}}, 81);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool());
    // The immediate result says only that the request was accepted. The data comes later through
    // callback 81.
    EXPECT_FALSE(r.map().contains(QStringLiteral("data")));

    const auto sent = service().requests(QStringLiteral("get_user_sess_list"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].slot, QStringLiteral("onGetUserSessListCallback"));
    EXPECT_EQ(sent[0].params.value(QStringLiteral("source")).toString(), QStringLiteral("pane"));
    // The page's own "page" value passes through, while sess_type and scenes are not in its text
    // and are added on the way.
    const QVariantMap request = asMap(sent[0].params.value(QStringLiteral("data")));
    EXPECT_EQ(request.value(QStringLiteral("page")).toInt(), 2);
    EXPECT_EQ(request.value(QStringLiteral("sess_type")).toInt(), 1);
    EXPECT_EQ(request.value(QStringLiteral("scenes")).toList(),
              (QVariantList{QVariantMap{{QStringLiteral("type"), 1}, {QStringLiteral("symbol"), QStringLiteral("writer")}}}));
    // Shows how the page's platform_info is merged: "os" and "client_type" keep the page's values,
    // "product" changes from "X" to "ZEL", and client_types and component are added. The three
    // client types set above give two names.
    EXPECT_EQ(request.value(QStringLiteral("platform_info")).toMap(),
              (QVariantMap{{QStringLiteral("os"), QStringLiteral("linux")},
                           {QStringLiteral("client_type"), QStringLiteral("old")},
                           {QStringLiteral("product"), QStringLiteral("ZEL")},
                           {QStringLiteral("client_types"), QVariantList{QStringLiteral("zel-mac"), QStringLiteral("zel-pc")}},
                           {QStringLiteral("component"), QCoreApplication::applicationName()}}));

    // The library's answer: "data" parsed, no "task_id" added.
    ASSERT_TRUE(waitForCalls(81, 1));
    const CallbackArgs args = callbackArgs(callsTo(core(), 81)[0]);
    EXPECT_TRUE(args.success);
    EXPECT_FALSE(args.data.contains(QStringLiteral("task_id")));
    // A missing error_code passes as well as an empty one, since both read as an empty string.
    EXPECT_EQ(args.data.value(QStringLiteral("error_code")).toString(), QString());
    EXPECT_EQ(args.data.value(QStringLiteral("data")).toMap().value(QStringLiteral("method")).toString(),
              QStringLiteral("get_user_sess_list"));
}

// Pending callbacks are kept per request, not per method. Two calls are made before either is
// answered, and each request has two answers, so four arrive: two reach their callbacks and two
// find no entry left and are logged.
TEST_F(CopilotHistoryTest, EachAnswerReachesTheCallbackOfItsOwnCall)
{
    struct Case
    {
        const char* method;
        const char* ipcMethod; // as the service's scenario names it
        const char* field;
    };
    const Case cases[] = {{"getUserSessList", "get_user_sess_list", "m_getUserSessListJsCb"},
                          {"reportSessMsgHistory", "createMsgHistory", "m_reportSessMsgHistoryJsCb"}};
    const QVariantMap argument{{QStringLiteral("data"), QStringLiteral("{}")}};
    // The ids run on across the cases, 821 and 822, then 823 and 824, so calls recorded for the
    // first method cannot be counted for the second.
    int functionId = 820;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Each request is answered once more after its end: nothing is left to take that.
        script(QLatin1String(c.ipcMethod), {QJsonObject{{QStringLiteral("msg_finished"), true}},
                                            QJsonObject{{QStringLiteral("msg_finished"), false}}});
        LogCapture log;
        const int first = ++functionId;
        const int second = ++functionId;
        ASSERT_EQ(history(c.method, argument, first).status, 0);
        ASSERT_EQ(history(c.method, argument, second).status, 0); // before any answer
        // The text names the copilot and the field but not the request, so both strays log the
        // same line and the wait has to count to two.
        const QString stray = QStringLiteral("copilot_id: %1, requestId is not in %2").arg(id, QLatin1String(c.field));
        ASSERT_TRUE(waitFor([&] { return log.count(stray) == 2; }));
        // The stray lines come from the last answer of each request, so by now these counts are
        // final.
        EXPECT_EQ(callsTo(core(), first).size(), 1u);
        EXPECT_EQ(callsTo(core(), second).size(), 1u);
    }
}

// An error from the service is not swallowed: the page receives the code and message in the
// delivered data, and the log carries the same pair.
TEST_F(CopilotHistoryTest, FailedAnswerIsStillDelivered)
{
    script(QStringLiteral("get_user_sess_list"),
           {QJsonObject{{QStringLiteral("error_code"), QStringLiteral("E7")}, {QStringLiteral("error_message"), QStringLiteral("denied")}}});
    LogCapture log;
    // The call itself returns 0, because the error is known only when the answer arrives.
    ASSERT_EQ(history("getUserSessList", {{QStringLiteral("data"), QStringLiteral("{}")}}, 84).status, 0);
    ASSERT_TRUE(waitForCalls(84, 1));
    const CallbackArgs args = callbackArgs(callsTo(core(), 84)[0]);
    EXPECT_EQ(args.data.value(QStringLiteral("error_code")).toString(), QStringLiteral("E7"));
    EXPECT_EQ(args.data.value(QStringLiteral("error_message")).toString(), QStringLiteral("denied"));
    EXPECT_TRUE(log.contains(QStringLiteral("copilot_id: %1, fail to request, errorCode: E7, errorMessage: denied").arg(id)));
}

TEST_F(CopilotHistoryTest, ReportUsesOneMessageHistoryProxy)
{
    // Compared as a difference, so the test does not depend on how many channels are already open.
    const int channels = service().liveChannels();
    for (int functionId : {85, 86}) {
        CallResult r = history("reportSessMsgHistory",
                               {{QStringLiteral("data"), QStringLiteral("{\"msg\":\"m\"}")}, {QStringLiteral("source"), QStringLiteral("pane")}},
                               functionId);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool());
    }
    // Two reports open one channel between them, though the service still records two separate
    // requests.
    EXPECT_EQ(service().liveChannels(), channels + 1);
    const auto sent = service().requests(QStringLiteral("createMsgHistory"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].slot, QStringLiteral("onReportSessMsgHistoryCallback"));
    // The page's data arrives with nothing added, unlike the session list request, which gains
    // session and platform fields.
    EXPECT_EQ(asMap(sent[0].params.value(QStringLiteral("data"))), (QVariantMap{{QStringLiteral("msg"), QStringLiteral("m")}}));
    EXPECT_EQ(sent[0].params.value(QStringLiteral("source")).toString(), QStringLiteral("pane"));
    ASSERT_TRUE(waitForCalls(85, 1));
    ASSERT_TRUE(waitForCalls(86, 1));
}

// This history method is answered by the manager and not by the client library, so turning the
// event loop is enough and no wait on the service is needed.
TEST_F(CopilotHistoryTest, MessageHistoryComesFromTheManager)
{
    const QVariantMap argument{{QStringLiteral("data"), QStringLiteral("{\"sess_id\":\"s1\"}")}, {QStringLiteral("source"), QStringLiteral("pane")}};
    CallResult r = history("getSessMsgHistory", argument, 87);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool());
    drainEvents();
    const auto calls = callsTo(core(), 87);
    ASSERT_EQ(calls.size(), 1u);
    const QVariantMap delivered = callbackArgs(calls[0]).data;
    // The data comes back as the very text that was sent, not as a parsed map.
    EXPECT_EQ(delivered.value(QStringLiteral("data")).toString(), argument.value(QStringLiteral("data")).toString());
    EXPECT_EQ(delivered.value(QStringLiteral("msg_list")).toList().size(), 2);
}

// Calls the answer slots directly to reach cases that ordinary requests do not give: an empty task
// id, an id that was never issued, and a manager answer while no callback is stored. Real requests
// without a callback follow.
TEST_F(CopilotHistoryTest, AnswersWithoutTaskIdOrCallbackAreDropped)
{
    VIraduzuHandle* handle = handleOf(copilot);
    mirelo::VIraduzuIpcResult result;
    result.values.insert(QStringLiteral("error_code"), QString());
    LogCapture log;
    handle->onGetUserSessListCallback(QString(), result);
    EXPECT_TRUE(log.contains(QStringLiteral("VIraduzuHandle::onGetUserSessListCallback, warning: taskId is empty")));
    handle->onGetUserSessListCallback(QStringLiteral("t1"), result);
    EXPECT_TRUE(log.contains(QStringLiteral("copilot_id: %1, requestId is not in m_getUserSessListJsCb").arg(id)));
    handle->onReportSessMsgHistoryCallback(QStringLiteral("t1"), result);
    EXPECT_TRUE(log.contains(QStringLiteral("copilot_id: %1, requestId is not in m_reportSessMsgHistoryJsCb").arg(id)));
    handle->onGetSessMsgHistoryCallback({{QStringLiteral("x"), 1}});
    EXPECT_TRUE(log.contains(QStringLiteral("copilot_id: %1, m_getSessMsgHistoryJsCb is empty").arg(id)));
    // Calls without a callback: their answers are logged and dropped.
    const KJSVariant argument = json({{QStringLiteral("data"), QStringLiteral("{}")}});
    ASSERT_EQ(call(copilot, QStringLiteral("getUserSessList"), {argument}).status, 0);
    ASSERT_EQ(call(copilot, QStringLiteral("reportSessMsgHistory"), {argument}).status, 0);
    // The two answers may arrive in different turns. Captured lines stay in the log, so one that
    // came early still counts when the other is found.
    EXPECT_TRUE(waitFor([&] {
        return log.contains(QStringLiteral("copilot_id: %1, m_getUserSessListJsCb is empty").arg(id))
               && log.contains(QStringLiteral("copilot_id: %1, m_reportSessMsgHistoryJsCb is empty").arg(id));
    }));
    EXPECT_TRUE(core().calls.empty());
}

// Here the registry is told directly that the copilot is gone, so the handle does not live on for
// another turn as it does in the next test.
TEST_F(CopilotHistoryTest, AnswersAfterTheInstanceIsGoneReachNothing)
{
    const QVariantMap argument{{QStringLiteral("data"), QStringLiteral("{}")}};
    ASSERT_EQ(history("getUserSessList", argument, 88).status, 0);
    ASSERT_EQ(history("reportSessMsgHistory", argument, 89).status, 0);
    // Read after both requests, when both proxies exist, so the drop by two can be seen.
    const int channels = service().liveChannels();
    // The instance goes before the loop turns, so none of its answers has arrived yet.
    call(copilot, QStringLiteral("destroy"));
    KCommonAIHandle::instance()->onCopilotDestroy(id);
    // Both proxies went with the instance, and with them their channels.
    EXPECT_EQ(service().liveChannels(), channels - 2);

    // A later request of another instance is answered after theirs.
    IJSExtentionObject* other = createCopilot({});
    ASSERT_EQ(call(other, QStringLiteral("getUserSessList"), {json(argument), function(90)}).status, 0);
    // Callback 90 is the marker: its answer is queued behind those for 88 and 89, so once it
    // fires, those would have been delivered too. Checking for their absence straight away would
    // prove nothing.
    ASSERT_TRUE(waitForCalls(90, 1));
    EXPECT_TRUE(callsTo(core(), 88).empty());
    EXPECT_TRUE(callsTo(core(), 89).empty());
}

// The opposite order to the test before: the answers are queued first and then meet a handle that
// is still alive. It must already have let go of its callbacks.
TEST_F(CopilotHistoryTest, AnswersQueuedWhenTheCopilotIsDestroyedReachNobody)
{
    const QVariantMap argument{{QStringLiteral("data"), QStringLiteral("{}")}};
    ASSERT_EQ(history("getUserSessList", argument, 91).status, 0);
    ASSERT_EQ(history("reportSessMsgHistory", argument, 92).status, 0);
    // Both answers are on their way when the page destroys the copilot; the handle lives one
    // turn more.
    ASSERT_TRUE(copilottest::waitUntilAnswersQueued());
    LogCapture log;
    ASSERT_EQ(call(copilot, QStringLiteral("destroy")).status, 0);
    drainEvents();
    EXPECT_TRUE(core().calls.empty());
    // These lines prove that the answers did arrive and were dropped. The empty call list alone
    // would also pass if they had never come.
    for (const char* field : {"m_getUserSessListJsCb", "m_reportSessMsgHistoryJsCb"}) {
        EXPECT_TRUE(log.contains(QStringLiteral("copilot_id: %1, requestId is not in %2").arg(id, QLatin1String(field))))
            << field;
    }
}

} // namespace
