// The shared request core where the page cannot steer it: task ids that repeat, a
// missing proxy operation, and the log lines of every family's send paths.

#include <sornavel/sornavelcontrol.h>

#include "ipcapi/kipcrequestcore.h"
#include "ipcapi/viraduzuipcclientapihandle.h"
#include "ipctestkit.h"

using namespace testkit;
using namespace ipctest;

namespace {

// The request service is one instance for the whole process, so its scenario and its recorded
// requests are put back before each test. Otherwise what one test sent would still be there for
// the next.
class IpcRequestCoreTest : public ModuleTest
{
protected:
    void SetUp() override
    {
        sornavel::Service::instance().resetScenario();
        sornavel::Service::instance().clearRequests();
    }
    void TearDown() override
    {
        ModuleTest::TearDown();
    }

    // A named request straight through the core, with a send step that answers taskId.
    int send(ipccore::RequestCore& requests, const QString& taskId, int functionId, CallResult* out)
    {
        // The probe names its own policy and row, so these requests do not depend on any real
        // family's entry in the method table.
        const ipccore::RequestPolicy policy{QStringLiteral("CoreProbe"), ipccore::ArgsCheck::Standard,
                                            ipcmethods::Data::Text, QStringLiteral("no proxy"), true};
        static constexpr ipcmethods::Row row{"CoreProbe", "probe", "probe", "session", ipcmethods::Data::Text,
                                             ipcmethods::Ext::Value, "CoreProbe"};
        // The step ignores both the row and the input. An empty taskId still comes back as an
        // optional that holds a value, so EmptyTaskIdStoresNothing exercises an empty id and not
        // an absent one.
        auto step = [&taskId](const ipcmethods::Row&, const ipccore::RequestInput&) {
            return std::optional<QString>(taskId);
        };
        std::vector<KJSVariant> items = {json({{QStringLiteral("data"), QStringLiteral("d")}}), function(functionId)};
        // The arguments only point into items, so the vector must stay alive and unchanged until
        // unify() has returned.
        JSApiArguments arguments{int(items.size()), items.data()};
        const JSCallContext context = pageContext();
        // The call writes straight into the caller's CallResult, which is why out must outlive it;
        // only the status is copied over afterwards.
        kjs::Call call(ipcClient(), &context, &arguments, &out->result, &out->error);
        out->status = requests.unify(policy, &row, step, call);
        return out->status;
    }
};

// Builds the exact text of an expected info line. Both places are filled in one pass, so a message
// that itself holds a percent sign and a digit stays as it is.
QString infoLine(const QString& func, const QString& message)
{
    return QStringLiteral("__ai_copilot__>func: %1, info: %2").arg(func, message);
}

// Waits until the request under taskId got its last answer, so that no answer of it
// reaches a later test.
bool waitDone(const QString& taskId)
{
    // An answer counts as the last one when msg_finished is true or error_code is not empty;
    // partial answers have neither and keep the wait going. Each poll goes through all recorded
    // calls again, since the answer may be any of them.
    return waitFor([&taskId] {
        for (const RecordedCall& c : testCore().calls) {
            const CallbackArgs a = callbackArgs(c);
            if (a.data.value(QStringLiteral("task_id")).toString() == taskId
                && (a.data.value(QStringLiteral("msg_finished")).toBool()
                    || !a.data.value(QStringLiteral("error_code")).toString().isEmpty()))
                return true;
        }
        return false;
    });
}

// The task id the page got, or empty.
QString taskIdOf(const CallResult& r)
{
    // A missing level reads as an empty map and then as empty text, so a failed call gives an
    // empty id here instead of stopping the test.
    return r.map().value(QStringLiteral("data")).toMap().value(QStringLiteral("task_id")).toString();
}

} // namespace

// Two requests share the id "same". Both calls are answered with it, but the core keeps one entry,
// and the second callback has taken the place of the first.
TEST_F(IpcRequestCoreTest, ARepeatedTaskIdReplacesTheWaitingCallback)
{
    ipccore::RequestCore requests(ipccore::AnswerWording::ofHandle(QStringLiteral("CoreProbe")));
    CallResult first;
    CallResult second;
    send(requests, QStringLiteral("same"), 1, &first);
    send(requests, QStringLiteral("same"), 2, &second);
    EXPECT_EQ(taskIdOf(first), QStringLiteral("same"));
    EXPECT_EQ(taskIdOf(second), QStringLiteral("same"));
    ASSERT_EQ(requests.size(), 1);

    // msg_finished marks the answer as the last, so delivering it must both call the page and
    // remove the entry. The function that gets called is number 2; number 1 never hears of its
    // request.
    mirelo::VIraduzuIpcResult finished;
    finished.values.insert(QStringLiteral("msg_finished"), true);
    requests.deliver(QStringLiteral("same"), finished);
    EXPECT_TRUE(requests.isEmpty());
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_EQ(functionId(core().calls.front().function), 2);
}

// A send step that yields an empty id counts as a failure: the page gets the error, and no entry
// is left that an answer could never reach.
TEST_F(IpcRequestCoreTest, EmptyTaskIdStoresNothing)
{
    ipccore::RequestCore requests(ipccore::AnswerWording::ofHandle(QStringLiteral("CoreProbe")));
    CallResult r;
    send(requests, QString(), 1, &r);
    expectFailure(r, QStringLiteral("taskId is empty"), "empty task id");
    EXPECT_TRUE(requests.isEmpty());
}

// A null operation is refused only after the arguments were read. The log shows this order: the
// line with data, source and ext is written although the request then fails.
TEST_F(IpcRequestCoreTest, NamedRequestWithoutOperationFailsAfterReadingTheCall)
{
    VIraduzuIpcClientApiHandle* handle = VIraduzuIpcClientApiHandle::instance();
    ASSERT_NE(handle, nullptr);
    std::vector<KJSVariant> items = {json({{QStringLiteral("data"), QStringLiteral("d")}}), function(1)};
    JSApiArguments arguments{int(items.size()), items.data()};
    const JSCallContext context = pageContext();
    LogCapture log;
    CallResult r;
    kjs::Call call(ipcClient(), &context, &arguments, &r.result, &r.error);
    r.status = handle->unifyCopilotClientRequest(nullptr, call);
    expectFailure(r, QStringLiteral("callFucntion is null"), "no operation");
    // The list must match exactly, so there is no "taskId: " line after a refused send. Source and
    // ext were not given and show up as nothing and as an empty object.
    EXPECT_EQ(log.lines(QStringLiteral("tessivane")),
              QStringList{infoLine(QStringLiteral("VIraduzuIpcClientApiHandle::unifyCopilotClientRequest"),
                                   QStringLiteral("data: d, source: , ext: {}"))});
}

// Generic requests write their lines under the generic call's qualified name. Named ones write
// "start reqeust" under their own name and the rest under unifyCopilotClientRequest. The spelling
// belongs to the expected text and has to stay equal to what the module logs.
TEST_F(IpcRequestCoreTest, SendPathsLogUnderTheirQualifiedNames)
{
    IJSExtentionObject* session = newSession();
    ASSERT_NE(session, nullptr);
    const QVariantMap ext{{QStringLiteral("k"), QStringLiteral("v")}};
    const QVariantMap data{{QStringLiteral("q"), 1}};
    struct Case
    {
        const char* name;
        IJSExtentionObject* object;
        const char* method;
        QVariantMap argument;
        QString func;         // qualified name of the request's own lines
        QStringList messages; // the lines before "taskId: ..."
    };
    const QString client = QStringLiteral("VIraduzuIpcClientApiHandle::");
    const QString request = QStringLiteral("VIraduzuIpcClientRequestApiHandle::");
    const QString sessions = QStringLiteral("VIraduzuIpcClientSessionApiHandle::");
    const QString center = QStringLiteral("VIraduzuIpcClientInstructionCenterApiHandle::");
    // Text data is logged as it stands (d), a map as compact JSON ({"q":1}). An absent source
    // leaves its place blank and an absent ext reads {}. The name in the log is
    // copilotIpcAsyncCall even where the page called ipcAsyncCall.
    const std::vector<Case> cases = {
        {"client generic", ipcClient(), "ipcAsyncCall",
         {{QStringLiteral("action"), QStringLiteral("m")}, {QStringLiteral("data"), QStringLiteral("d")},
          {QStringLiteral("source"), QStringLiteral("s")}, {QStringLiteral("ext"), ext}},
         client + QStringLiteral("copilotIpcAsyncCall"),
         {QStringLiteral("start reqeust"), QStringLiteral("action: m, data: d, source: s, ext: {\"k\":\"v\"}")}},
        {"request generic", requestObject(), "copilotIpcAsyncCall",
         {{QStringLiteral("action"), QStringLiteral("m")}, {QStringLiteral("data"), data}},
         request + QStringLiteral("copilotIpcAsyncCall"),
         {QStringLiteral("start reqeust"), QStringLiteral("action: m, data: {\"q\":1}, source: , ext: {}")}},
        {"session generic", session, "ipcAsyncCall",
         {{QStringLiteral("action"), QStringLiteral("m")}, {QStringLiteral("data"), data},
          {QStringLiteral("source"), QStringLiteral("s")}},
         sessions + QStringLiteral("copilotIpcAsyncCall"),
         {QStringLiteral("start reqeust"), QStringLiteral("action: m, data: {\"q\":1}, source: s, ext: {}")}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const CallResult r = call(c.object, QLatin1String(c.method), {json(c.argument), function(1)});
        // The id is known only once the call has returned, so the last expected line is put
        // together after it.
        const QString taskId = expectTaskId(r, c.name);
        QStringList expected;
        for (const QString& message : c.messages)
            expected << infoLine(c.func, message);
        expected << infoLine(c.func, QStringLiteral("taskId: ") + taskId);
        const QStringList lines = log.lines(QStringLiteral("tessivane"));
        // Only the beginning of the log is compared. With two messages and the task id line that
        // is the first three lines; whatever is logged after them does not count.
        EXPECT_EQ(lines.mid(0, expected.size()), expected) << c.name;
        // The capture and the recorded calls are looked at per request, so the answers of this one
        // must have ended before the next case starts.
        EXPECT_TRUE(waitDone(taskId)) << c.name;
    }

    // Named requests of the JSON-object families: the wrapper's line, then the send's.
    struct Named
    {
        IJSExtentionObject* object;
        const char* method;
        QString handle;
        QVariantMap argument;
        QString dataLine;
    };
    // The data line shows what was really taken from the argument. For getPresetList both data and
    // ext were given, so only source stays blank.
    const std::vector<Named> named = {
        {requestObject(), "getPresetList", request, {{QStringLiteral("data"), data}, {QStringLiteral("ext"), ext}},
         QStringLiteral("data: {\"q\":1}, source: , ext: {\"k\":\"v\"}")},
        {instructionCenter(), "instructionList", center,
         {{QStringLiteral("data"), data}, {QStringLiteral("source"), QStringLiteral("s")}},
         QStringLiteral("data: {\"q\":1}, source: s, ext: {}")},
        // Without data, closeSession reads neither source nor ext.
        {session, "closeSession", sessions, {{QStringLiteral("source"), QStringLiteral("s")}, {QStringLiteral("ext"), ext}},
         QStringLiteral("data: {}, source: , ext: {}")},
    };
    for (const Named& n : named) {
        LogCapture log;
        const QString taskId = expectTaskId(call(n.object, QLatin1String(n.method), {json(n.argument), function(1)}),
                                            n.method);
        const QString send = n.handle + QStringLiteral("unifyCopilotClientRequest");
        // Here the whole log has to match, not just its start: one line from the wrapper and two
        // from the send, and nothing in between or after.
        EXPECT_EQ(log.lines(QStringLiteral("tessivane")),
                  (QStringList{infoLine(n.handle + QLatin1String(n.method), QStringLiteral("start reqeust")),
                               infoLine(send, n.dataLine), infoLine(send, QStringLiteral("taskId: ") + taskId)}))
            << n.method;
        EXPECT_TRUE(waitDone(taskId)) << n.method;
    }
}

// Creating a session and asking for its id each log one line with the session's key. Reading the
// key through keyOf() must add no line of its own, as the first list is compared after it.
TEST_F(IpcRequestCoreTest, SessionOperationsLogTheirKey)
{
    LogCapture log;
    IJSExtentionObject* session = newSession();
    ASSERT_NE(session, nullptr);
    const QString key = keyOf(session);
    const QString prefix = QStringLiteral("VIraduzuIpcClientSessionApiHandle::");
    EXPECT_EQ(log.lines(QStringLiteral("tessivane")),
              QStringList{infoLine(prefix + QStringLiteral("createCopilotClientSessionProxy"),
                                   QStringLiteral("chatSessionKey: ") + key)});
    // A second capture starts here while the first still exists. It holds only what is logged from
    // now on, so the creation line does not appear in its list.
    LogCapture query;
    EXPECT_EQ(call(session, QStringLiteral("getChatSessionId")).status, 0);
    EXPECT_EQ(query.lines(QStringLiteral("tessivane")),
              QStringList{infoLine(prefix + QStringLiteral("getChatSessionId"), QStringLiteral("chatSessionKey: ") + key)});
    EXPECT_EQ(call(session, QStringLiteral("destroy")).status, 0);
}

// Owner "a" has two waiting requests and owner "b" one. Dropping "a" must take exactly its two
// entries and leave the third able to get its answer.
TEST_F(IpcRequestCoreTest, DroppingAnOwnerForgetsOnlyItsRequests)
{
    ipccore::RequestCore requests(ipccore::AnswerWording::ofHandle(QStringLiteral("CoreProbe")));
    const JSCallContext page = pageContext();
    ASSERT_TRUE(requests.wait(QStringLiteral("a1"), PendingJsCallBack{page, function(1)}, QStringLiteral("a")));
    ASSERT_TRUE(requests.wait(QStringLiteral("a2"), PendingJsCallBack{page, function(2)}, QStringLiteral("a")));
    ASSERT_TRUE(requests.wait(QStringLiteral("b1"), PendingJsCallBack{page, function(3)}, QStringLiteral("b")));
    // An empty id is refused even with a good callback and owner. The count stays at 3, so the
    // refusal stored nothing.
    EXPECT_FALSE(requests.wait(QString(), PendingJsCallBack{page, function(4)}, QStringLiteral("a")));
    EXPECT_EQ(requests.size(), 3);

    requests.dropOwnedBy(QStringLiteral("a"));
    EXPECT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.isWaiting(QStringLiteral("b1")));

    mirelo::VIraduzuIpcResult finished;
    finished.values.insert(QStringLiteral("msg_finished"), true);
    requests.deliver(QStringLiteral("a1"), finished); // dropped: nobody is called
    EXPECT_TRUE(core().calls.empty());
    // The request of the other owner still works after the drop: its answer calls function 3 and,
    // being the last, empties the core.
    requests.deliver(QStringLiteral("b1"), finished);
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_EQ(functionId(core().calls.front().function), 3);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(IpcRequestCoreTest, AnOwnerHoldsOnlyTheRequestsItSentLast)
{
    // A task id that comes again is the later request's: its owner (or none) decides
    // what an owner's drop takes, and a finished request leaves no owner behind.
    ipccore::RequestCore requests(ipccore::AnswerWording::ofHandle(QStringLiteral("CoreProbe")));
    const JSCallContext page = pageContext();
    const QString a = QStringLiteral("a");
    mirelo::VIraduzuIpcResult finished;
    finished.values.insert(QStringLiteral("msg_finished"), true);

    // t1 is sent by the owner and finished, then sent again without one. Were the old ownership
    // kept after the last answer, the drop below would wrongly take the new request.
    ASSERT_TRUE(requests.wait(QStringLiteral("t1"), PendingJsCallBack{page, function(1)}, a));
    requests.deliver(QStringLiteral("t1"), finished);
    ASSERT_TRUE(requests.wait(QStringLiteral("t1"), PendingJsCallBack{page, function(2)}));
    // t2 passes from the owner to nobody, and t3 below goes the other way. wait() answers true for
    // an id that is already waiting as well, so a repeated id is no error.
    ASSERT_TRUE(requests.wait(QStringLiteral("t2"), PendingJsCallBack{page, function(3)}, a));
    ASSERT_TRUE(requests.wait(QStringLiteral("t2"), PendingJsCallBack{page, function(4)}));
    ASSERT_TRUE(requests.wait(QStringLiteral("t3"), PendingJsCallBack{page, function(5)}));
    ASSERT_TRUE(requests.wait(QStringLiteral("t3"), PendingJsCallBack{page, function(6)}, a));

    // Only t3 belongs to the owner at this point, because its latest request named one; t1 and t2
    // were last sent without an owner and must survive.
    requests.dropOwnedBy(a);
    EXPECT_TRUE(requests.isWaiting(QStringLiteral("t1")));
    EXPECT_TRUE(requests.isWaiting(QStringLiteral("t2")));
    EXPECT_FALSE(requests.isWaiting(QStringLiteral("t3")));
    // Finishing t1 further up already recorded a call. It is cleared so that the count of one
    // below speaks for t2 alone.
    core().calls.clear();
    requests.deliver(QStringLiteral("t2"), finished);
    ASSERT_EQ(core().calls.size(), 1u);
    // Function 4 came with the later t2 request, so the replaced callback 3 is gone together with
    // its owner.
    EXPECT_EQ(functionId(core().calls.front().function), 4);
}

// Closing takes requests with and without an owner, and it lasts: a core once closed stores
// nothing again, though sending through it still succeeds.
TEST_F(IpcRequestCoreTest, AClosedCoreForgetsEveryRequestAndKeepsNoneAfter)
{
    ipccore::RequestCore requests(ipccore::AnswerWording::ofHandle(QStringLiteral("CoreProbe")));
    const JSCallContext page = pageContext();
    ASSERT_TRUE(requests.wait(QStringLiteral("a1"), PendingJsCallBack{page, function(1)}, QStringLiteral("a")));
    ASSERT_TRUE(requests.wait(QStringLiteral("b1"), PendingJsCallBack{page, function(2)}));
    requests.close();
    EXPECT_TRUE(requests.isEmpty());
    // A request sent afterwards still goes out (its task id is answered) but waits for nothing.
    CallResult later;
    send(requests, QStringLiteral("c1"), 3, &later);
    EXPECT_EQ(taskIdOf(later), QStringLiteral("c1"));
    EXPECT_TRUE(requests.isEmpty());

    LogCapture log;
    // This result has neither msg_finished nor error_code, so it would be a partial answer. For an
    // id that is not waiting even that calls nobody and logs one warning, which makes three for
    // the three ids.
    mirelo::VIraduzuIpcResult part;
    for (const char* taskId : {"a1", "b1", "c1"})
        requests.deliver(QLatin1String(taskId), part);
    EXPECT_TRUE(core().calls.empty());
    EXPECT_EQ(log.count(QStringLiteral("requestId is not in m_requestIdJsCallBack")), 3);
}

// Replaces every text of the wording by a recognisable one, then drives the core through an
// unknown id, a failed answer, a missing callback and an empty id to see which text is used and
// how its names are filled in.
TEST_F(IpcRequestCoreTest, AWordingNamesItsLinesAndMayLeaveTheTaskIdOutOfTheData)
{
    ipccore::AnswerWording wording;
    wording.func = QStringLiteral("Probe::answer");
    wording.received = QStringLiteral("got {task}: {result}");
    wording.noTaskId = QStringLiteral("no id");
    // {task} is a name the core fills in, {other} is not. For t0 the line must read "t0 unknown
    // {other}".
    wording.unknownTaskId = QStringLiteral("{task} unknown {other}");
    wording.failed = QStringLiteral("{task} failed {code}/{message}");
    wording.noCallback = QStringLiteral("nobody");
    // With this off, the data handed to the page has no task_id entry; the core still finds the
    // request by its id.
    wording.taskIdInData = false;
    ipccore::RequestCore requests(wording);

    mirelo::VIraduzuIpcResult failed;
    // The code is itself written like a name of the wording. Filled in once, the line reads "t1
    // failed {message}/m"; a second pass over the text would make it "t1 failed m/m".
    failed.values.insert(QStringLiteral("error_code"), QStringLiteral("{message}"));
    failed.values.insert(QStringLiteral("error_message"), QStringLiteral("m"));
    LogCapture log;
    // Nothing waits under t0 yet, so the failed answer itself is not reported, only the unknown
    // id.
    requests.deliver(QStringLiteral("t0"), failed);
    EXPECT_TRUE(log.contains(QStringLiteral("Probe::answer, warning: t0 unknown {other}")))
        << "names the wording does not know stay as they are";

    ASSERT_TRUE(requests.wait(QStringLiteral("t1"), PendingJsCallBack{pageContext(), function(5)}));
    requests.deliver(QStringLiteral("t1"), failed);
    EXPECT_TRUE(log.contains(QStringLiteral("Probe::answer, warning: t1 failed {message}/m")))
        << "a value is put in once, never read for names again";
    EXPECT_TRUE(requests.isEmpty()) << "a failed answer is the last";
    ASSERT_EQ(core().calls.size(), 1u);
    const CallbackArgs answer = callbackArgs(core().calls.front());
    // The callback's success flag is true even for a failed answer. The page learns of the failure
    // from error_code in the data.
    EXPECT_TRUE(answer.success);
    EXPECT_FALSE(answer.data.contains(QStringLiteral("task_id")));
    EXPECT_EQ(answer.data.value(QStringLiteral("error_code")).toString(), QStringLiteral("{message}"));

    // wait() accepts a callback without a function. Its absence is noticed only when an answer
    // comes, which logs the warning and still removes the entry.
    ASSERT_TRUE(requests.wait(QStringLiteral("t2"), PendingJsCallBack{}));
    mirelo::VIraduzuIpcResult last;
    last.values.insert(QStringLiteral("msg_finished"), true);
    requests.deliver(QStringLiteral("t2"), last);
    EXPECT_TRUE(log.contains(QStringLiteral("Probe::answer, warning: nobody")));
    EXPECT_TRUE(requests.isEmpty()) << "the last answer removes a request sent without a callback too";
    requests.deliver(QString(), last);
    EXPECT_TRUE(log.contains(QStringLiteral("Probe::answer, warning: no id")));
    // Neither the request without a callback nor the empty id reached the page, so the one call is
    // still that of t1.
    EXPECT_EQ(core().calls.size(), 1u);
}
