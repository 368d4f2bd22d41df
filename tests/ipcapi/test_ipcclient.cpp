// The four IPC client families end to end: through the root object and the member ids,
// out through the real copilot client library, and back to the page callbacks.

#include <functional>

#include <QJsonDocument>
#include <QJsonObject>

#include <sornavel/sornavelcontrol.h>

#include "ipcapi/viraduzuipcclientapihandle.h"
#include "ipctestkit.h"

using namespace testkit;
using namespace ipctest;
using sornavel::ChannelKind;
using sornavel::ReceivedRequest;

namespace {

// One service instance is shared by the tests, so its scenario and its record of requests outlive
// a single test. That is why the fixture resets them and why the channel counts below are taken
// relative to a starting value.
sornavel::Service& service()
{
    return sornavel::Service::instance();
}

class IpcClientTest : public ModuleTest
{
protected:
    // The record of requests starts empty here because tests count requests or look them up by
    // task id. An entry left by an earlier test would spoil checks such as "exactly one request
    // was sent".
    void SetUp() override
    {
        service().resetScenario();
        service().clearRequests();
    }
    // GoogleTest runs this even after a failed ASSERT has left the test body early, so a scenario
    // loaded by a failing test does not shape the answers of the next one.
    void TearDown() override
    {
        service().resetScenario();
        ModuleTest::TearDown();
    }

    void loadScenario(const QByteArray& text)
    {
        QString error;
        // An ASSERT inside a helper returns from the helper alone. If the scenario is refused, the
        // test is marked failed but its body goes on with the answers that were in force before.
        ASSERT_TRUE(service().loadScenario(QJsonDocument::fromJson(text).object(), &error)) << error.toStdString();
    }

    // Recorded callback calls of the page function with this id.
    std::vector<CallbackArgs> callbacksOf(int id) const
    {
        // The list is built anew from the core's record on each call, in order of delivery.
        // Waiting code must therefore call it again on each try and cannot keep an earlier result.
        std::vector<CallbackArgs> out;
        for (const RecordedCall& c : testCore().calls) {
            if (functionId(c.function) == id)
                out.push_back(callbackArgs(c));
        }
        return out;
    }
    // Waits for the answer that ends the request of function id.
    bool waitFinished(int id)
    {
        // Answers are matched by function id and not by task id. A second request in the same test
        // needs a new id, or the end of the first request would satisfy this wait at once.
        return waitFor([&] {
            for (const CallbackArgs& a : callbacksOf(id)) {
                // Either sign ends a request: msg_finished true, or an error code whose text is
                // not empty. A missing key reads as false or as an empty text, while a numeric 0
                // reads as "0" and so counts as an error.
                if (a.data.value(QStringLiteral("msg_finished")).toBool()
                    || !a.data.value(QStringLiteral("error_code")).toString().isEmpty())
                    return true;
            }
            return false;
        });
    }
    // The first request with the task id wins. When there is none, out stays as it was, so a
    // caller that goes on after a failed lookup compares against a default-made request.
    static bool findRequest(const QString& taskId, ReceivedRequest* out)
    {
        for (const ReceivedRequest& r : service().requests()) {
            if (r.taskId == taskId) {
                *out = r;
                return true;
            }
        }
        return false;
    }

    // One request through the page; checks what reached the service and what the
    // callback got. Returns the final callback's data map.
    QVariantMap roundTrip(IJSExtentionObject* object, const char* js, const KJSVariant& argument, int id,
                          ChannelKind channel, const QString& member, const QString& method,
                          const QJsonObject& params, const QString& argumentType)
    {
        const std::string where = std::string(js) + " -> " + method.toStdString();
        // The call returns the task id at once and the answers come later through function(id).
        // The task id ties the three sides together: the return value, the request at the service
        // and the data of the callback.
        const CallResult r = call(object, QLatin1String(js), {argument, function(id)});
        const QString taskId = expectTaskId(r, where);
        ReceivedRequest received;
        // The request is looked up without any waiting, so it must have reached the service by the
        // time the page's call returns. Only the answers are waited for.
        EXPECT_TRUE(findRequest(taskId, &received)) << where;
        EXPECT_EQ(int(received.channel), int(channel)) << where;
        EXPECT_EQ(received.member, member) << where;
        EXPECT_EQ(received.method, method) << where;
        EXPECT_EQ(received.argumentType, argumentType) << where;
        // The service delivers its answer to the receiver by this slot name. Renaming the slot in
        // a handle would break the delivery without a compile error, and this check would show it.
        EXPECT_EQ(received.slot, QStringLiteral("onHandleResponseResult")) << where;
        EXPECT_TRUE(received.hasReceiver) << where;
        // Both sides are compared as JSON objects, so the exact number type inside a variant does
        // not matter, while a missing or an additional key does.
        EXPECT_EQ(QJsonObject::fromVariantMap(received.params), params) << where;

        // EXPECT is used throughout this method because a GoogleTest ASSERT can stand only in a
        // function that returns void, and this one returns a map.
        EXPECT_TRUE(waitFinished(id)) << where;
        const std::vector<CallbackArgs> answers = callbacksOf(id);
        // Without this return a request that got no answer would reach back() on an empty vector,
        // which is undefined behaviour. The timeout has already been reported by the check above.
        if (answers.empty())
            return {};
        // Streamed requests have several recorded calls, and each must carry the context of the
        // page that made the request, in both the short and the 64-bit id, as well as the flag 1.
        for (const RecordedCall& c : testCore().calls) {
            if (functionId(c.function) == id) {
                EXPECT_EQ(c.context.id, pageContext().id) << where;
                EXPECT_EQ(c.context.id64, pageContext().id64) << where;
                EXPECT_EQ(c.flag, 1) << where;
            }
        }
        // Only the last answer is checked for its task id and a clean end. For a streamed request
        // the earlier parts are left to the tests that deal with streaming.
        const CallbackArgs& last = answers.back();
        EXPECT_TRUE(last.success) << where;
        EXPECT_TRUE(last.message.isEmpty()) << where;
        EXPECT_EQ(last.data.value(QStringLiteral("task_id")).toString(), taskId) << where;
        EXPECT_EQ(last.data.value(QStringLiteral("error_code")).toString(), QString()) << where;
        return last.data;
    }
};

// The member through which the client, request and session families send, with the real method
// name as an argument. The instruction center differs: there the member has the method's own name.
const QString kCall = QStringLiteral("copilotIpcCall");
const QString kArgType = QStringLiteral("const mirelo::VIraduzuIpcArg&");
// The same pair in two forms: kExtMap is what the page passes in, kExt is what must arrive at the
// service.
const QJsonObject kExt{{QStringLiteral("k"), QStringLiteral("v")}};
const QVariantMap kExtMap{{QStringLiteral("k"), QStringLiteral("v")}};
const QVariantMap kData{{QStringLiteral("q"), 1}, {QStringLiteral("text"), QStringLiteral("hi")}};
// The compact JSON text of kData, with its keys in sorted order. The request family sends this
// string where the session family and the instruction center send the object itself.
const QString kDataText = QStringLiteral("{\"q\":1,\"text\":\"hi\"}");

// The three keys are present in each expected request, even if source is an empty text and ext an
// empty object, because the params are compared as a whole.
QJsonObject params(const QJsonValue& data, const QString& source, const QJsonObject& ext)
{
    return {{QStringLiteral("data"), data}, {QStringLiteral("source"), source}, {QStringLiteral("ext"), ext}};
}

// The echo the service answers with: "data" {member, method, params}.
void expectEcho(const QVariantMap& answer, const QString& method, const std::string& where)
{
    // An answer without data turns into an empty map here, so both checks fail with the name of
    // the method instead of reading something invalid.
    const QVariantMap data = answer.value(QStringLiteral("data")).toMap();
    EXPECT_EQ(data.value(QStringLiteral("method")).toString(), method) << where;
    EXPECT_TRUE(data.contains(QStringLiteral("params"))) << where;
}

bool isStreamed(const QString& method)
{
    return method == QLatin1String("send_completion_msg") || method == QLatin1String("send_completion_vy_msg");
}

// Answers are delivered by the core's function-call service; this one also runs a hook
// (once) from inside the delivery.
class HookCore : public RecordingCore
{
public:
    // The call is recorded before the hook runs. A delivery that the hook causes is then listed
    // after the one it interrupted, which is what a test of the order relies on.
    int callFunction(const JSCallContext* context, const KJSVariant& function, const KJSVariantList& arguments,
                     int flag) override
    {
        const int status = RecordingCore::callFunction(context, function, arguments, flag);
        if (hook) {
            // The hook is taken out and cleared before it runs, since it may lead to another
            // callFunction on this same object, which would run it again. The explicit nullptr is
            // needed because a moved-from std::function may still hold something.
            auto run = std::move(hook);
            hook = nullptr;
            run();
        }
        return status;
    }
    std::function<void()> hook;
};

} // namespace

// Each argument carries a key "other" that the expected params leave out: only data, source and
// ext go on to the service. The payload names its method, so two requests that were mixed up would
// not match.
TEST_F(IpcClientTest, CopilotIpcClientNamedRequests)
{
    int id = 100;
    for (const Method& m : clientMethods()) {
        const QString data = QStringLiteral("payload of %1").arg(QLatin1String(m.js));
        const QVariantMap answer = roundTrip(
            ipcClient(), m.js,
            json({{QStringLiteral("data"), data}, {QStringLiteral("source"), QStringLiteral("src")},
                  {QStringLiteral("ext"), kExtMap}, {QStringLiteral("other"), 1}}),
            ++id, ChannelKind::Session, kCall, QLatin1String(m.ipc), params(data, QStringLiteral("src"), kExt),
            kArgType);
        // Opening a chat session is answered with a session id and not with the echo, so this one
        // method is checked for a chat_sess_id that is not empty.
        if (QLatin1String(m.ipc) == QLatin1String("get_chat_session")) {
            EXPECT_FALSE(answer.value(QStringLiteral("data")).toMap().value(QStringLiteral("chat_sess_id")).toString().isEmpty());
        } else {
            expectEcho(answer, QLatin1String(m.ipc), m.js);
        }
    }
}

TEST_F(IpcClientTest, RequestWithoutSourceAndExtSendsThemEmpty)
{
    roundTrip(ipcClient(), "getGuideContent", json({{QStringLiteral("data"), QStringLiteral("d")}}), 1,
              ChannelKind::Session, kCall, QStringLiteral("get_guide_content"),
              params(QStringLiteral("d"), QString(), QJsonObject()), kArgType);
    // Even with no ext from the page, the instruction center sends one: the api_header with its
    // product is filled in. The empty data map stays an object and is not turned into a text.
    roundTrip(instructionCenter(), "instructionList", json({{QStringLiteral("data"), QVariantMap()}}), 2,
              ChannelKind::InstructionCenter, QStringLiteral("instructionList"), QStringLiteral("instructionList"),
              params(QJsonObject(), QString(),
                     QJsonObject{{QStringLiteral("api_header"), QJsonObject{{QStringLiteral("product"), QStringLiteral("ZEL")}}}}),
              QStringLiteral("QVariantMap"));
}

// The page gives data as an object, yet the service must receive a string: {q: 1, text: "hi"}
// arrives as the text {"q":1,"text":"hi"}. source and ext keep their own types.
TEST_F(IpcClientTest, RequestFamilySendsDataAsJsonText)
{
    int id = 200;
    for (const Method& m : requestMethods()) {
        const QVariantMap answer =
            roundTrip(requestObject(), m.js,
                      json({{QStringLiteral("data"), kData}, {QStringLiteral("source"), QStringLiteral("src")},
                            {QStringLiteral("ext"), kExtMap}}),
                      ++id, ChannelKind::Request, kCall, QLatin1String(m.ipc), params(kDataText, QStringLiteral("src"), kExt),
                      kArgType);
        expectEcho(answer, QLatin1String(m.ipc), m.js);
    }
    // An empty object travels as its JSON text.
    roundTrip(requestObject(), "getUserSessList", json({{QStringLiteral("data"), QVariantMap()}}), 250,
              ChannelKind::Request, kCall, QStringLiteral("get_user_sess_list"),
              params(QStringLiteral("{}"), QString(), QJsonObject()), kArgType);
}

TEST_F(IpcClientTest, InstructionCenterCompletesTheApiHeader)
{
    int id = 300;
    // The header is added beside the page's own ext keys and replaces none of them: {"k":"v"}
    // becomes {"k":"v","api_header":{"product":"ZEL"}}. The argument is a plain QVariantMap here,
    // not the struct the other families use.
    for (const Method& m : instructionMethods()) {
        roundTrip(instructionCenter(), m.js,
                  json({{QStringLiteral("data"), kData}, {QStringLiteral("source"), QStringLiteral("src")},
                        {QStringLiteral("ext"), kExtMap}}),
                  ++id, ChannelKind::InstructionCenter, QLatin1String(m.ipc), QLatin1String(m.ipc),
                  params(QJsonObject::fromVariantMap(kData), QStringLiteral("src"),
                         QJsonObject{{QStringLiteral("k"), QStringLiteral("v")},
                                     {QStringLiteral("api_header"), QJsonObject{{QStringLiteral("product"), QStringLiteral("ZEL")}}}}),
                  QStringLiteral("QVariantMap"));
    }
    // A product of the page's own is kept.
    const QVariantMap header{{QStringLiteral("api_header"), QVariantMap{{QStringLiteral("product"), QStringLiteral("x")}}}};
    // The page's ext already has a product "x", so what is sent must equal what was given. The
    // default fills a gap and does not overwrite.
    roundTrip(instructionCenter(), "instructionApply", json({{QStringLiteral("data"), kData}, {QStringLiteral("ext"), header}}),
              399, ChannelKind::InstructionCenter, QStringLiteral("instructionApply"), QStringLiteral("instructionApply"),
              params(QJsonObject::fromVariantMap(kData), QString(), QJsonObject::fromVariantMap(header)),
              QStringLiteral("QVariantMap"));
}

TEST_F(IpcClientTest, SessionFamilySendsThroughTheSessionsProxy)
{
    IJSExtentionObject* session = newSession();
    ASSERT_NE(session, nullptr);
    int id = 400;
    // The session family sends data as an object, in contrast to the request family, although both
    // go through the same member and argument type.
    for (const Method& m : sessionMethods()) {
        const QVariantMap answer =
            roundTrip(session, m.js,
                      json({{QStringLiteral("data"), kData}, {QStringLiteral("source"), QStringLiteral("src")},
                            {QStringLiteral("ext"), kExtMap}}),
                      ++id, ChannelKind::Session, kCall, QLatin1String(m.ipc),
                      params(QJsonObject::fromVariantMap(kData), QStringLiteral("src"), kExt), kArgType);
        // A streamed method yields three callbacks before its request is over. The count is
        // complete at this point because roundTrip has already waited for the finishing answer.
        if (isStreamed(QLatin1String(m.ipc))) {
            EXPECT_EQ(callbacksOf(id).size(), 3u) << m.js;
        }
    }
    // closeSession may go without data; then neither source nor ext is read.
    roundTrip(session, "closeSession",
              json({{QStringLiteral("source"), QStringLiteral("src")}, {QStringLiteral("ext"), kExtMap}}), 450,
              ChannelKind::Session, kCall, QStringLiteral("close_session"),
              params(QJsonObject(), QString(), QJsonObject()), kArgType);
}

TEST_F(IpcClientTest, GenericCallsTakeTheMethodFromTheAction)
{
    // The argument has both an action and a callMethod. The method that arrives is the action's,
    // which shows that callMethod has no say in it.
    const QVariantMap withText{{QStringLiteral("action"), QStringLiteral("get_guide_content")},
                               {QStringLiteral("callMethod"), QStringLiteral("ignored")},
                               {QStringLiteral("data"), QStringLiteral("d")},
                               {QStringLiteral("ext"), kExtMap}};
    const QVariantMap withObject{{QStringLiteral("action"), QStringLiteral("custom_method")},
                                 {QStringLiteral("data"), kData},
                                 {QStringLiteral("source"), QStringLiteral("src")}};
    IJSExtentionObject* session = newSession();
    int id = 500;
    // Both names must behave alike. Each pass sends three requests, so the ids run from 501 to 506
    // and no wait can be met by an earlier answer.
    for (const char* js : {"ipcAsyncCall", "copilotIpcAsyncCall"}) {
        const QVariantMap answer = roundTrip(ipcClient(), js, json(withText), ++id, ChannelKind::Session, kCall,
                                             QStringLiteral("get_guide_content"),
                                             params(QStringLiteral("d"), QString(), kExt), kArgType);
        expectEcho(answer, QStringLiteral("get_guide_content"), js);
        // A generic call goes out on the Session channel even from the request object, whose named
        // requests use the Request channel. How data is written still follows the object: JSON
        // text here, an object for the session below.
        roundTrip(requestObject(), js, json(withObject), ++id, ChannelKind::Session, kCall,
                  QStringLiteral("custom_method"), params(kDataText, QStringLiteral("src"), QJsonObject()), kArgType);
        roundTrip(session, js, json(withObject), ++id, ChannelKind::Session, kCall, QStringLiteral("custom_method"),
                  params(QJsonObject::fromVariantMap(kData), QStringLiteral("src"), QJsonObject()), kArgType);
    }
}

TEST_F(IpcClientTest, StreamedAnswersArriveInOrderAndLaterOnesAreDropped)
{
    loadScenario(R"({"methods": {"get_guide_content": [
        {"msg_finished": false, "data": {"a": 1}},
        {"msg_finished": false, "data": {"a": 2}, "extra": "x"},
        {"msg_finished": true, "data": {"a": 3}},
        {"msg_finished": false, "data": {"a": 4}}]}})");
    LogCapture log;
    const QString taskId = expectTaskId(
        call(ipcClient(), QStringLiteral("getGuideContent"), {json({{QStringLiteral("data"), QStringLiteral("d")}}), function(7)}),
        "stream");
    // The wait is for the log line of the fourth answer, not for the third callback. Stopping at
    // the third would let the count of three pass before the late answer had a chance to arrive
    // wrongly.
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("requestId is not in m_requestIdJsCallBack")); }));
    const std::vector<CallbackArgs> answers = callbacksOf(7);
    ASSERT_EQ(answers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i].data.value(QStringLiteral("data")).toMap(), (QVariantMap{{QStringLiteral("a"), i + 1}}));
        EXPECT_EQ(answers[i].data.value(QStringLiteral("task_id")).toString(), taskId);
    }
    EXPECT_EQ(answers[1].data.value(QStringLiteral("extra")).toString(), QStringLiteral("x"));
    // The finish line belongs to the answer {"a":3} alone. The two before it leave the request
    // open, and the one after it is reported as having no entry.
    EXPECT_EQ(log.count(QStringLiteral("info: response is finished")), 1);
    EXPECT_EQ(log.count(QStringLiteral("VIraduzuIpcClientApiHandle::onHandleResponseResult, warning: "
                                       "requestId is not in m_requestIdJsCallBack")), 1);
}

TEST_F(IpcClientTest, AnswerDataThatIsNoObjectKeepsItsContent)
{
    // The answers cover an array, plain text, two texts that begin like JSON but break off, an
    // empty text and at last an object. Only the last is finished, so the five before it must keep
    // the request open.
    loadScenario(R"({"methods": {"get_guide_content": [
        {"msg_finished": false, "data": [1, "a", {"b": true}]},
        {"msg_finished": false, "data": "plain words"},
        {"msg_finished": false, "data": " {\"a\": "},
        {"msg_finished": false, "data": "[1,"},
        {"msg_finished": false, "data": ""},
        {"msg_finished": true, "data": {"a": 1}}]}})");
    const QVariant expected[] = {
        QVariantList{1, QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), true}}},
        QStringLiteral("plain words"),
        QStringLiteral(" {\"a\": "),
        QStringLiteral("[1,"),
        QString(),
        QVariantMap{{QStringLiteral("a"), 1}},
    };
    LogCapture log;
    expectTaskId(call(ipcClient(), QStringLiteral("getGuideContent"),
                      {json({{QStringLiteral("data"), QStringLiteral("d")}}), function(12)}),
                 "answers");
    ASSERT_TRUE(waitFinished(12));
    const std::vector<CallbackArgs> answers = callbacksOf(12);
    // The sizes are asserted first because the loop indexes expected by the position of the
    // answer. One answer too many would read past the end of the array.
    ASSERT_EQ(answers.size(), std::size(expected));
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i].data.value(QStringLiteral("data")), expected[i]) << i;
    // Only the text that opens like JSON (an object or an array) and does not parse is
    // worth a warning.
    EXPECT_EQ(log.count(QStringLiteral("copilotutils::ipcResultData, warning: data is malformed json")), 2);
}

TEST_F(IpcClientTest, ErrorAnswerEndsTheRequestAndIsDelivered)
{
    // Both scenarios set msg_finished to false beside an error code, so it is the code alone that
    // ends these requests.
    loadScenario(R"({"methods": {"get_preset_q_list": [
        {"msg_finished": false, "error_code": "E7", "error_message": "broken"},
        {"msg_finished": true, "data": {"a": 1}}],
        "instructionList": [{"error_code": 0, "msg_finished": false}]}})");
    LogCapture log;
    expectTaskId(call(requestObject(), QStringLiteral("getPresetList"), {json({{QStringLiteral("data"), QVariantMap()}}), function(8)}),
                 "preset");
    expectTaskId(call(instructionCenter(), QStringLiteral("instructionList"), {json({{QStringLiteral("data"), QVariantMap()}}), function(9)}),
                 "instructions");
    // Two separate things are awaited: the preset request's second answer being turned away, and
    // the one answer of the instruction list. The requests belong to different handles, so the end
    // of one says nothing about the other.
    ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("requestId is not in m_requestIdJsCallBack")) == 1
                                     && callbacksOf(9).size() == 1; }));
    const std::vector<CallbackArgs> answers = callbacksOf(8);
    ASSERT_EQ(answers.size(), 1u);
    // The callback's success flag stays true for a failed request. The page learns of the failure
    // from error_code and error_message inside the data.
    EXPECT_TRUE(answers[0].success);
    EXPECT_EQ(answers[0].data.value(QStringLiteral("error_code")).toString(), QStringLiteral("E7"));
    EXPECT_EQ(answers[0].data.value(QStringLiteral("error_message")).toString(), QStringLiteral("broken"));
    // The service sent no data with the error, and none is made up: the key is absent, not present
    // with an empty value.
    EXPECT_FALSE(answers[0].data.contains(QStringLiteral("data")));
    EXPECT_TRUE(log.contains(QStringLiteral("VIraduzuIpcClientRequestApiHandle::onHandleResponseResult, warning: "
                                            "fail to request, errorCode: E7, errorMessage: broken")));
    // A numeric 0 is an error code as well.
    EXPECT_TRUE(log.contains(QStringLiteral("fail to request, errorCode: 0, errorMessage: ")));
}

TEST_F(IpcClientTest, MissingCallbackEntryGoesWithTheFinishedOrFailedAnswer)
{
    // Each request is answered once more after its end: that answer finds no entry.
    loadScenario(R"({"methods": {
        "commit_task": [{"msg_finished": false}, {"msg_finished": true}, {"msg_finished": false}],
        "get_preset_q_list": [{"error_code": "E1", "msg_finished": false}, {"msg_finished": true}]}})");
    struct Case
    {
        const char* name;
        IJSExtentionObject* object;
        const char* method;
        KJSVariant argument;
        const char* handle;
        int emptyCallbackAnswers; // answers before the end, the ending one included
    };
    // The expected numbers follow from the scenarios. "commit_task" has an unfinished and a
    // finishing answer before the late one, so 2; "get_preset_q_list" fails with its first answer,
    // so 1.
    const std::vector<Case> cases = {
        {"finished", ipcClient(), "commitTask", json({{QStringLiteral("data"), QStringLiteral("d")}}),
         "VIraduzuIpcClientApiHandle", 2},
        {"failed", requestObject(), "getPresetList", json({{QStringLiteral("data"), QVariantMap()}}),
         "VIraduzuIpcClientRequestApiHandle", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // No function is passed, yet the request is still kept under its task id. Its answers are
        // thus told apart from unknown ones: "jsCallBackFunc is empty" before the end, "requestId
        // is not in m_requestIdJsCallBack" after it.
        expectTaskId(call(c.object, QLatin1String(c.method), {c.argument}), c.name);
        const QString func = QStringLiteral("%1::onHandleResponseResult, ").arg(QLatin1String(c.handle));
        ASSERT_TRUE(waitFor([&] {
            return log.contains(func + QStringLiteral("warning: requestId is not in m_requestIdJsCallBack"));
        }));
        EXPECT_EQ(log.count(func + QStringLiteral("warning: jsCallBackFunc is empty")), c.emptyCallbackAnswers);
        // One finish line for a request in both cases, although the failed one ends on an answer
        // with msg_finished false and its late answer has it true.
        EXPECT_EQ(log.count(func + QStringLiteral("info: response is finished")), 1);
    }
    EXPECT_TRUE(testCore().calls.empty());
}

// The hook sends a second request from inside the delivery of the first one's answer. A handle
// that delivered while still depending on the state of its callback table would be disturbed by
// the new entry.
TEST_F(IpcClientTest, CallbackMayStartANewRequestDuringItsDelivery)
{
    HookCore hookCore;
    orvlite::SetORVJSCore(&hookCore);
    IJSExtentionObject* client = ipcClient();
    QString innerTask;
    hookCore.hook = [&] {
        innerTask = expectTaskId(call(client, QStringLiteral("getPromptTplList"),
                                      {json({{QStringLiteral("data"), QStringLiteral("inner")}}), function(21)}),
                                 "inner");
    };
    expectTaskId(call(client, QStringLiteral("getGuessTplList"), {json({{QStringLiteral("data"), QStringLiteral("outer")}}), function(20)}),
                 "outer");
    // The wait reads hookCore.calls directly, because callbacksOf looks at the usual test core,
    // which receives nothing while the other one is installed.
    const bool done = waitFor([&] {
        int inner = 0;
        for (const RecordedCall& c : hookCore.calls)
            inner += functionId(c.function) == 21 ? 1 : 0;
        return inner == 1;
    });
    // The order is copied out before the core is reset, since the checks come only after the
    // clean-up.
    std::vector<int> order;
    for (const RecordedCall& c : hookCore.calls)
        order.push_back(functionId(c.function));
    hookCore.reset();
    // The usual core goes back in before the ASSERT below. That ASSERT may leave the test early,
    // and the installed pointer would then refer to a local object that no longer exists.
    orvlite::SetORVJSCore(&testCore());
    ASSERT_TRUE(done);
    // The exact list also shows that the outer callback ran once and not a second time because of
    // the nested request.
    EXPECT_EQ(order, (std::vector<int>{20, 21}));
    EXPECT_FALSE(innerTask.isEmpty());
}

// The slot is called directly with a result made by hand, as the service itself would not answer
// an empty or unknown task id.
TEST_F(IpcClientTest, AnswersForUnknownOrEmptyTaskIdsAreDropped)
{
    LogCapture log;
    mirelo::VIraduzuIpcResult result;
    result.values.insert(QStringLiteral("msg_finished"), true);
    QObject* handle = VIraduzuIpcClientApiHandle::instance();
    // invokeMethod finds the slot by name and argument types and returns false if there is no
    // match. For an object of the current thread it calls at once, so the log can be compared
    // without waiting.
    ASSERT_TRUE(QMetaObject::invokeMethod(handle, "onHandleResponseResult", Q_ARG(QString, QString()),
                                          Q_ARG(mirelo::VIraduzuIpcResult, result)));
    ASSERT_TRUE(QMetaObject::invokeMethod(handle, "onHandleResponseResult", Q_ARG(QString, QStringLiteral("nope")),
                                          Q_ARG(mirelo::VIraduzuIpcResult, result)));
    // The whole list is compared, so nothing else may be logged. The result says msg_finished, but
    // without an entry for the task id no finish line follows.
    EXPECT_EQ(log.lines(QStringLiteral("tessivane")),
              (QStringList{
                  QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientApiHandle::onHandleResponseResult, info: response request"),
                  QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientApiHandle::onHandleResponseResult, warning: taskId is empty"),
                  QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientApiHandle::onHandleResponseResult, info: response request"),
                  QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientApiHandle::onHandleResponseResult, warning: "
                                 "requestId is not in m_requestIdJsCallBack")}));
    EXPECT_TRUE(testCore().calls.empty());
}

TEST_F(IpcClientTest, RequestLogLines)
{
    LogCapture log;
    const QString taskId = expectTaskId(
        call(ipcClient(), QStringLiteral("chatMsgComment"),
             {json({{QStringLiteral("data"), QStringLiteral("d")}, {QStringLiteral("source"), QStringLiteral("s")},
                    {QStringLiteral("ext"), kExtMap}}),
              function(1)}),
        "log");
    const QString prefix = QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientApiHandle::");
    const QStringList lines = log.lines(QStringLiteral("tessivane"));
    // At least three lines, because answers may add their own. The ASSERT also guards the at()
    // calls, which must not go past the end of the list.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), prefix + QStringLiteral("chatMsgComment, info: start reqeust"));
    EXPECT_EQ(lines.at(1), prefix + QStringLiteral("unifyCopilotClientRequest, info: data: d, source: s, ext: {\"k\":\"v\"}"));
    EXPECT_EQ(lines.at(2), prefix + QStringLiteral("unifyCopilotClientRequest, info: taskId: ") + taskId);
    // Waits the answer out, so that the request is over before this test ends.
    EXPECT_TRUE(waitFinished(1));
}

TEST_F(IpcClientTest, SessionsHaveTheirOwnProxiesUntilDestroyed)
{
    // Proxies made by other tests may still have channels in the shared service, so the checks
    // below count from this value and not from zero.
    const int channelsBefore = service().liveChannels();
    IJSExtentionObject* first = newSession();
    IJSExtentionObject* second = newSession();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Creating sends nothing and makes no channel yet.
    EXPECT_TRUE(service().requests().isEmpty());
    // Asking for the id of a session that is not open is no failure: the status is 0 and the id is
    // empty.
    const CallResult idBefore = call(first, QStringLiteral("getChatSessionId"));
    EXPECT_EQ(idBefore.status, 0);
    EXPECT_EQ(idBefore.map().value(QStringLiteral("data")).toMap(), (QVariantMap{{QStringLiteral("chat_sess_id"), QString()}}));

    const QVariantMap opened = roundTrip(first, "getChatSession", json({{QStringLiteral("data"), QVariantMap()}}), 1,
                                         ChannelKind::Session, kCall, QStringLiteral("get_chat_session"),
                                         params(QJsonObject(), QString(), QJsonObject()), kArgType);
    roundTrip(second, "getChatSession", json({{QStringLiteral("data"), QVariantMap()}}), 2, ChannelKind::Session, kCall,
              QStringLiteral("get_chat_session"), params(QJsonObject(), QString(), QJsonObject()), kArgType);
    // The two channels appear only now, one for each session, with its first request. Before that,
    // a new session costs the service nothing.
    EXPECT_EQ(service().liveChannels(), channelsBefore + 2);

    const QString sessionId = opened.value(QStringLiteral("data")).toMap().value(QStringLiteral("chat_sess_id")).toString();
    ASSERT_FALSE(sessionId.isEmpty());
    // The session keeps the id from the service's answer, and this call returns it directly
    // without a callback.
    EXPECT_EQ(call(first, QStringLiteral("getChatSessionId")).map().value(QStringLiteral("data")).toMap(),
              (QVariantMap{{QStringLiteral("chat_sess_id"), sessionId}}));

    // destroy deletes the proxy: it closes its open session without an answer to anyone.
    service().clearRequests();
    // The record was cleared just before, so whatever is in it afterwards was sent by destroy
    // itself, and by the time the call returned.
    EXPECT_EQ(call(first, QStringLiteral("destroy")).status, 0);
    const QList<ReceivedRequest> sent = service().requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().method, QStringLiteral("close_session"));
    EXPECT_FALSE(sent.first().hasReceiver);
    EXPECT_EQ(service().liveChannels(), channelsBefore + 1);
    // The page's object can still be called after destroy. It has lost its proxy, so a request is
    // refused with an error and not sent.
    expectFailure(call(first, QStringLiteral("getChatSession"), {json({{QStringLiteral("data"), QVariantMap()}}), function(3)}),
                  QStringLiteral("sessionProxy is null"), "after destroy");
    // The other session is untouched.
    roundTrip(second, "chatMsgComment", json({{QStringLiteral("data"), kData}}), 4, ChannelKind::Session, kCall,
              QStringLiteral("chat_msg_comment"), params(QJsonObject::fromVariantMap(kData), QString(), QJsonObject()),
              kArgType);
    EXPECT_EQ(call(second, QStringLiteral("destroy")).status, 0);

    // A session that was never opened has nothing to close.
    IJSExtentionObject* unopened = newSession();
    // This request gives the third session a proxy in use but no chat session, since
    // getChatSession was not called. Having sent something is therefore not enough to make destroy
    // send a close_session.
    roundTrip(unopened, "chatMsgComment", json({{QStringLiteral("data"), kData}}), 5, ChannelKind::Session, kCall,
              QStringLiteral("chat_msg_comment"), params(QJsonObject::fromVariantMap(kData), QString(), QJsonObject()),
              kArgType);
    service().clearRequests();
    EXPECT_EQ(call(unopened, QStringLiteral("destroy")).status, 0);
    EXPECT_TRUE(service().requests().isEmpty());
}

TEST_F(IpcClientTest, DestroyingASessionReleasesItsPendingCallbacksOnly)
{
    // Never answered: only destroying its session can end such a request.
    loadScenario(R"({"methods": {"paper_formatting": []}})");
    IJSExtentionObject* first = newSession();
    IJSExtentionObject* second = newSession();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const KJSVariant argument = json({{QStringLiteral("data"), kData}});
    expectTaskId(call(first, QStringLiteral("paperFormatting"), {argument, function(31)}), "first");
    // A generic call made through a session is pending on that session as well, so destroy must
    // release its callback along with that of the named request.
    expectTaskId(call(first, QStringLiteral("ipcAsyncCall"),
                      {json({{QStringLiteral("action"), QStringLiteral("paper_formatting")}, {QStringLiteral("data"), kData}}),
                       function(32)}),
                 "first generic");
    expectTaskId(call(second, QStringLiteral("paperFormatting"), {argument, function(33)}), "second");
    // One live reference for each function shows that the pending request is what holds it. The
    // drop to 0 below is then the release by destroy.
    for (int id : {31, 32, 33})
        EXPECT_EQ(liveFunctions(id), 1) << id;

    EXPECT_EQ(call(first, QStringLiteral("destroy")).status, 0);
    EXPECT_EQ(liveFunctions(31), 0);
    EXPECT_EQ(liveFunctions(32), 0);
    EXPECT_EQ(liveFunctions(33), 1) << "the other session's request still waits";

    EXPECT_EQ(call(second, QStringLiteral("destroy")).status, 0);
    EXPECT_EQ(liveFunctions(33), 0);
    // Queued events are run before the last check, so a callback that destroy had only postponed
    // would still be seen.
    drainEvents();
    EXPECT_TRUE(testCore().calls.empty());
}

// Both configurations come back in the result of the call, with no callback involved. The common
// one takes no notice of its argument, while the scene one requires it.
TEST_F(IpcClientTest, ConfigurationQueriesHandTheMapsBack)
{
    loadScenario(R"({"common_config": {"theme": "dark", "n": 2}, "scene_config": {"scene": "et"}})");
    LogCapture log;
    const CallResult common = call(requestObject(), QStringLiteral("getCopilotCommonConfig"), {text(QStringLiteral("ignored"))});
    EXPECT_EQ(common.status, 0);
    EXPECT_EQ(common.map().value(QStringLiteral("data")).toMap(),
              (QVariantMap{{QStringLiteral("theme"), QStringLiteral("dark")}, {QStringLiteral("n"), 2}}));
    const CallResult scene = call(requestObject(), QStringLiteral("getCopilotSceneConfig"),
                                  {json({{QStringLiteral("copilotSceneSign"), QStringLiteral("sign")}})});
    EXPECT_EQ(scene.status, 0);
    EXPECT_EQ(scene.map().value(QStringLiteral("data")).toMap(), (QVariantMap{{QStringLiteral("scene"), QStringLiteral("et")}}));
    const QString prefix = QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientRequestApiHandle::");
    // The scenario lists theme before n, but the line has the keys in sorted order, as the map
    // holds them.
    EXPECT_TRUE(log.contains(prefix + QStringLiteral("getCopilotCommonConfig, info: copilotCommonConfig: {\"n\":2,\"theme\":\"dark\"}")));
    EXPECT_TRUE(log.contains(prefix + QStringLiteral("getCopilotSceneConfig, info: copilotSceneSign: {\"copilotSceneSign\":\"sign\"}")));
    EXPECT_TRUE(log.contains(prefix + QStringLiteral("getCopilotSceneConfig, info: copilotCommonCfg: {\"scene\":\"et\"}")));

    LogCapture bare;
    expectError(call(requestObject(), QStringLiteral("getCopilotSceneConfig")), QStringLiteral("empty param"), "no argument");
    // The call without an argument logs its start and nothing more: it fails before any
    // configuration is asked for, so no configuration line appears.
    EXPECT_EQ(bare.lines(QStringLiteral("tessivane")),
              QStringList{prefix + QStringLiteral("getCopilotSceneConfig, info: start reqeust")});
}

// A configuration's text is written once while the service hands out the same one; a
// configuration it changes is written anew, each line the text of the configuration
// handed back with it.
TEST_F(IpcClientTest, TheConfigurationLinesAreTheConfigurationsHandedBack)
{
    const QString prefix = QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientRequestApiHandle::");
    const QString commonLine = prefix + QStringLiteral("getCopilotCommonConfig, info: copilotCommonConfig: ");
    const QString sceneLine = prefix + QStringLiteral("getCopilotSceneConfig, info: copilotCommonCfg: ");
    // The last row repeats the first after two other configurations. A kept text that was not
    // renewed on each change would show up as the text of an earlier row.
    const struct
    {
        const char* config; // null: a scenario without configurations
        const char* text;
    } rows[] = {
        {R"({"theme": "dark"})", R"({"theme":"dark"})"},
        {R"({"theme": "light", "escaped": "a\"b\u00e9"})", "{\"escaped\":\"a\\\"b\u00e9\",\"theme\":\"light\"}"},
        {nullptr, "{}"},
        {R"({"theme": "dark"})", R"({"theme":"dark"})"},
    };
    for (const auto& row : rows) {
        loadScenario(row.config ? QByteArray(R"({"common_config": )") + row.config + R"(, "scene_config": )" + row.config + "}"
                                : QByteArray("{}"));
        LogCapture log;
        // The second round asks for an unchanged configuration, which is where a kept text may be
        // used again. Its line must not differ from the first.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(call(requestObject(), QStringLiteral("getCopilotCommonConfig")).status, 0);
            EXPECT_EQ(call(requestObject(), QStringLiteral("getCopilotSceneConfig"),
                           {json({{QStringLiteral("copilotSceneSign"), QStringLiteral("sign")}})})
                          .status,
                      0);
        }
        const QString text = QString::fromUtf8(row.text);
        // The two counts work together: two lines carry the label and two carry the label with the
        // right text, so no line has a different text.
        EXPECT_EQ(log.count(QStringLiteral("copilotCommonConfig: ")), 2) << row.text;
        EXPECT_EQ(log.count(commonLine + text), 2) << row.text;
        EXPECT_EQ(log.count(QStringLiteral("copilotCommonCfg: ")), 2) << row.text;
        EXPECT_EQ(log.count(sceneLine + text), 2) << row.text;
    }
}

// A page's whole argument goes out in full but reaches the log cut, with its length, and
// its control characters escaped: a line break in a page's text makes no line of its own.
TEST_F(IpcClientTest, ARequestLineKeepsItsPayloadsBoundedAndOnOneLine)
{
    const QString forged = QStringLiteral("x\r\n[2027-01-02 00:00:00.000][error][Forged::line] injected");
    // The line break stands at the very start of the text, well inside the part that is kept, so
    // the cut cannot be what removes it.
    const QString data = forged + QString(100000, QChar('d'));
    QVariantMap ext;
    for (int i = 0; i < 2000; ++i)
        ext.insert(QStringLiteral("ext_%1").arg(i), i);
    const QString extText = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(ext)).toJson(QJsonDocument::Compact));
    LogCapture log;
    expectTaskId(call(ipcClient(), QStringLiteral("getGuideContent"),
                      {json({{QStringLiteral("data"), data}, {QStringLiteral("ext"), ext}}), function(21)}),
                 "large");
    const QList<ReceivedRequest> sent = service().requests(QStringLiteral("get_guide_content"));
    // One request was sent, and the check below compares its data in full: cutting and escaping
    // apply to the log and leave the request alone.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].params.value(QStringLiteral("data")).toString(), data) << "the request itself is whole";

    // The bound counts the characters of the original text, not of the escapes. forged has 58
    // characters, so 4038 of the d's follow, although \r and \n are written with two characters
    // each. The length in the marker is 100058.
    const QString cutData = QStringLiteral("x\\r\\n[2027-01-02 00:00:00.000][error][Forged::line] injected")
                            + QString(4096 - forged.size(), QChar('d'))
                            + QStringLiteral("... [cut: %1 characters in all]").arg(data.size());
    // The first arg call fills %1 and %2 in one step, so the inserted payloads are not searched
    // for markers, and the second fills the remaining %3. Each payload has a bound of its own: the
    // cut of data takes nothing from ext.
    const QString expected = QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientApiHandle::unifyCopilotClientRequest, "
                                            "info: data: %1, source: , ext: %2... [cut: %3 characters in all]")
                                 .arg(cutData, extText.left(4096))
                                 .arg(extText.size());
    EXPECT_TRUE(log.lines(QStringLiteral("tessivane")).contains(expected));
    // lines() without a tag covers the lines of the other tags as well, so the raw line break must
    // not have reached the log by another way.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) << line.left(200).toStdString();
}
