// What the IPC client families refuse before anything is sent, and the identities of
// the family objects. None of this depends on the copilot client library.

#include <cstring>

#include <QRegularExpression>

#include "ipcapi/kjobjcopilotipcclient.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"

#include "ipctestkit.h"

using namespace testkit;
using namespace ipctest;

namespace {

// Drives the scripting objects of the client, request, instruction and session families with
// malformed calls and compares the exact refusal text. Table-driven tests hand lists of Case to
// runCases, which makes the call by method name and also looks for a task line in the log.
// Refusals come in two shapes, an error value or a failed result, and the tables record which one
// each stage of checking produces. The remaining tests follow a session from keyless object
// through creation to destruction, and pin object identity and member numbering.
class IpcErrorsTest : public ModuleTest
{
};

KJSVariant args(const QVariantMap& members)
{
    return json(members);
}

// One bad call and its expected refusal. In the tables below, a missing or non-object first
// argument yields an error value, while an object with wrong members yields a failed result.
struct Case
{
    const char* name;
    KJSVariantList arguments;
    bool errorValue; // true: error value, result untouched; false: failed result
    QString text;
};

// Runs the whole table against one method of one object. The method name and case name are joined
// into the failure label, since the same table is reused for many methods.
void runCases(IJSExtentionObject* object, const char* method, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const std::string where = std::string(method) + ": " + c.name;
        // Constructed inside the loop so that the check for a task line concerns this call and not
        // an earlier case.
        LogCapture log;
        const CallResult r = call(object, QLatin1String(method), c.arguments);
        if (c.errorValue)
            expectError(r, c.text, where);
        else
            expectFailure(r, c.text, where);
        // Nothing reached a proxy.
        EXPECT_FALSE(log.contains(QStringLiteral("taskId: "))) << where;
    }
}

// A handler of the class's table called as a host would with a null object.
CallResult callWithoutThis(const KJSMemberList& members, const char* name, KJSVariantList arguments)
{
    CallResult r;
    for (const KJSMember& member : members) {
        if (QString::fromWCharArray(member.name) == QLatin1String(name)) {
            // The argument block carries a raw pointer and a count, so the values are copied into
            // a vector that stays alive until the handler has returned.
            std::vector<KJSVariant> items(arguments.begin(), arguments.end());
            JSApiArguments list;
            list.count = int(items.size());
            list.items = items.data();
            const JSCallContext context = pageContext();
            // The table stores the handler under another type; the cast is valid only while the
            // stored function really has the JSMethodHandler signature.
            auto handler = reinterpret_cast<JSMethodHandler>(member.handler);
            r.status = handler(nullptr, &context, &list, &r.result, &r.error);
        }
    }
    return r;
}

// Shared by the families that take data as an object: they give this text both for data of the
// wrong type and for data that is absent.
const QString kNotJson = QStringLiteral("data param is not json");

} // namespace

TEST_F(IpcErrorsTest, CopilotIpcClientNamedRequestsRefuseBadCalls)
{
    // Here data is text, and a missing member and an empty string are refused alike. The first row
    // passes no callback either, yet the reply is about the absent argument.
    const std::vector<Case> cases = {
        {"no argument", {}, true, QStringLiteral("empty param")},
        {"argument is text", {text(QStringLiteral("x")), function(1)}, true, QStringLiteral("empty json obj")},
        {"no data", {args({{QStringLiteral("source"), QStringLiteral("s")}}), function(1)}, false,
         QStringLiteral("data param is empty")},
        {"empty data", {args({{QStringLiteral("data"), QString()}}), function(1)}, false,
         QStringLiteral("data param is empty")},
    };
    for (const Method& m : clientMethods())
        runCases(ipcClient(), m.js, cases);
}

TEST_F(IpcErrorsTest, HandlersRefuseANullObject)
{
    // Arguments that carry data and a callback, so the refusal expected below is about the null
    // object and not about the parameters.
    const KJSVariantList good = {json({{QStringLiteral("data"), QStringLiteral("d")}}), function(1)};
    for (const char* name : {"getGuideContent", "commitTask", "ipcAsyncCall"})
        expectError(callWithoutThis(KJObjCopilotIpcClient::members(), name, good), QStringLiteral("empty this"), name);
    for (const char* name : {"create", "destroy", "getChatSession", "getChatSessionId", "copilotIpcAsyncCall"})
        expectError(callWithoutThis(KJObjCopilotIpcClientSession::members(), name, good), QStringLiteral("empty this"),
                    name);
}

TEST_F(IpcErrorsTest, GenericCallsNeedAnActionBeforeAnythingElse)
{
    const QVariantMap dataObject{{QStringLiteral("k"), QStringLiteral("v")}};
    // The rows fix the order of checks: {callMethod: m, data: d} is refused for its action, so
    // callMethod does not stand in for it. Once action is m, the empty data is what gets reported.
    const std::vector<Case> textFamily = {
        {"no argument", {}, true, QStringLiteral("empty param")},
        {"argument is text", {text(QStringLiteral("x"))}, true, QStringLiteral("empty json obj")},
        {"callMethod only", {args({{QStringLiteral("callMethod"), QStringLiteral("m")}, {QStringLiteral("data"), QStringLiteral("d")}}), function(1)},
         false, QStringLiteral("action param is empty")},
        {"empty action", {args({{QStringLiteral("action"), QString()}, {QStringLiteral("data"), QStringLiteral("d")}}), function(1)}, false,
         QStringLiteral("action param is empty")},
        {"empty data", {args({{QStringLiteral("action"), QStringLiteral("m")}, {QStringLiteral("data"), QString()}}), function(1)}, false,
         QStringLiteral("data param is empty")},
    };
    for (const char* method : {"ipcAsyncCall", "copilotIpcAsyncCall"})
        runCases(ipcClient(), method, textFamily);

    // With object data, the string "{}" is refused although its text would parse as JSON. Leaving
    // data out gives the same message, not the "data param is empty" of the text family.
    const std::vector<Case> objectFamily = {
        {"no argument", {}, true, QStringLiteral("empty param")},
        {"no action", {args({{QStringLiteral("data"), dataObject}}), function(1)}, false,
         QStringLiteral("action param is empty")},
        {"data as text", {args({{QStringLiteral("action"), QStringLiteral("m")}, {QStringLiteral("data"), QStringLiteral("{}")}}), function(1)},
         false, kNotJson},
        {"no data", {args({{QStringLiteral("action"), QStringLiteral("m")}}), function(1)}, false, kNotJson},
    };
    // A created session is needed because one without a key is refused for that reason before
    // action or data is looked at.
    IJSExtentionObject* session = newSession();
    for (const char* method : {"ipcAsyncCall", "copilotIpcAsyncCall"}) {
        runCases(requestObject(), method, objectFamily);
        runCases(session, method, objectFamily);
    }
}

TEST_F(IpcErrorsTest, ObjectFamiliesNeedDataAsAJsonObject)
{
    IJSExtentionObject* session = newSession();
    // A number as the whole argument gives an error value, whereas the number 5 inside data gives
    // a failed result. The first two rows are reused by index for closeSession at the end, so they
    // must keep their places.
    const std::vector<Case> cases = {
        {"no argument", {}, true, QStringLiteral("empty param")},
        {"argument is a number", {KJSVariant::fromInt(3), function(1)}, true, QStringLiteral("empty json obj")},
        {"data as text", {args({{QStringLiteral("data"), QStringLiteral("{}")}}), function(1)}, false, kNotJson},
        {"data as number", {args({{QStringLiteral("data"), 5}}), function(1)}, false, kNotJson},
        {"no data", {args({{QStringLiteral("source"), QStringLiteral("s")}}), function(1)}, false, kNotJson},
    };
    for (const Method& m : requestMethods())
        runCases(requestObject(), m.js, cases);
    for (const Method& m : instructionMethods())
        runCases(instructionCenter(), m.js, cases);
    for (const Method& m : sessionMethods()) {
        // Compares the characters, as the names are plain C strings and their pointers need not be
        // equal. The rows about data would not hold for closeSession.
        if (std::strcmp(m.js, "closeSession") != 0)
            runCases(session, m.js, cases);
    }
    // closeSession alone goes on without data; without arguments it still stops.
    runCases(session, "closeSession", {cases[0], cases[1]});
}

TEST_F(IpcErrorsTest, SessionPropertyObjectCanOnlyCreate)
{
    IJSExtentionObject* empty = emptySession();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(keyOf(empty).isEmpty());
    // Gathers the session's methods other than create, which is the one call that works without a
    // key.
    std::vector<const char*> names = {"destroy", "ipcAsyncCall", "copilotIpcAsyncCall", "getChatSessionId"};
    for (const Method& m : sessionMethods())
        names.push_back(m.js);
    // The argument has data but no action, yet the two generic calls also answer with the key
    // message, which shows that the key is checked before the action.
    for (const char* name : names)
        expectError(call(empty, QLatin1String(name), {json({{QStringLiteral("data"), QVariantMap()}}), function(1)}),
                    QStringLiteral("chatSessionKey is emtpy"), name);
}

TEST_F(IpcErrorsTest, DestroyedSessionReportsMissingProxy)
{
    IJSExtentionObject* session = newSession();
    ASSERT_NE(session, nullptr);
    // Read before destroy because the expected log line is built from it.
    const QString key = keyOf(session);
    LogCapture log;
    const CallResult destroyed = call(session, QStringLiteral("destroy"));
    EXPECT_EQ(destroyed.status, 0);
    EXPECT_TRUE(destroyed.untouched());
    const QString line = QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientSessionApiHandle::"
                                        "destroyCopilotClientSessionProxy, info: chatSessionKey: %1").arg(key);
    // A single destroy writes this line twice; the count is exact, so adding or dropping a log
    // call breaks the test.
    EXPECT_EQ(log.count(line), 2);

    const QString noProxy = QStringLiteral("sessionProxy is null");
    expectFailure(call(session, QStringLiteral("getChatSession"), {json({{QStringLiteral("data"), QVariantMap()}}), function(1)}),
                  noProxy, "getChatSession");
    // An empty object is enough to get here, since closeSession accepts missing data and goes on
    // to look for the proxy.
    expectFailure(call(session, QStringLiteral("closeSession"), {json({}), function(1)}), noProxy, "closeSession");
    expectFailure(call(session, QStringLiteral("copilotIpcAsyncCall"),
                       {json({{QStringLiteral("action"), QStringLiteral("m")}, {QStringLiteral("data"), QVariantMap()}}), function(1)}),
                  noProxy, "copilotIpcAsyncCall");
    // Called without arguments or callback, so the failure is read from the returned map: the
    // status is still 0 and success is false.
    const CallResult id = call(session, QStringLiteral("getChatSessionId"));
    EXPECT_EQ(id.status, 0);
    EXPECT_FALSE(id.map().value(QStringLiteral("success")).toBool());
    EXPECT_EQ(id.map().value(QStringLiteral("message")).toString(), noProxy);

    // A second destroy only logs.
    LogCapture again;
    EXPECT_EQ(call(session, QStringLiteral("destroy")).status, 0);
    EXPECT_EQ(again.count(line), 2);
}

TEST_F(IpcErrorsTest, FamilyObjectIdentities)
{
    IJSExtentionObject* client = ipcClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client, ipcClient());
    IJSExtentionObject* request = requestObject();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request, requestObject());
    IJSExtentionObject* center = instructionCenter();
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center, instructionCenter());
    EXPECT_NE(center, request);
    // The mark starts at 0 for each object, so a getMark that wrote nothing would fail the
    // comparison. The shared objects report 3, the session objects further down 1.
    for (IJSExtentionObject* singleton : {client, request, center}) {
        int mark = 0;
        singleton->getMark(&mark);
        EXPECT_EQ(mark, 3);
    }

    // Unlike the three shared objects, two reads of the session property give two distinct
    // objects.
    IJSExtentionObject* a = emptySession();
    IJSExtentionObject* b = emptySession();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    int mark = 0;
    a->getMark(&mark);
    EXPECT_EQ(mark, 1);

    // Every create hands out a new object with a new key, whichever object it ran on.
    IJSExtentionObject* first = newSession();
    // Runs create on an existing session, not on the keyless object, to show that it does not hand
    // back its own object or key.
    IJSExtentionObject* second = testkit::objectOf(call(first, QStringLiteral("create")).result);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The anchors make this the whole key: the prefix, then exactly 32 uppercase hex digits.
    // Lowercase digits or hyphens would fail.
    const QRegularExpression form(QStringLiteral("^chatsession_[0-9A-F]{32}$"));
    EXPECT_TRUE(form.match(keyOf(first)).hasMatch()) << keyOf(first).toStdString();
    EXPECT_TRUE(form.match(keyOf(second)).hasMatch());
    EXPECT_NE(keyOf(first), keyOf(second));
    first->getMark(&mark);
    EXPECT_EQ(mark, 1);
}

// Member ids are positions in the table counted from 1, so the order in which the names are listed
// matters as much as the names. Inserting a member in the middle shifts the id of every later one.
TEST_F(IpcErrorsTest, MemberTablesAreRegisteredAsDeclared)
{
    struct Expect
    {
        IJSExtentionObject* object;
        QStringList names;
    };
    QStringList client = {"Request", "Session", "ipcAsyncCall", "copilotIpcAsyncCall"};
    for (const Method& m : clientMethods())
        client << QLatin1String(m.js);
    QStringList request = {"InstructionCenter", "ipcAsyncCall", "copilotIpcAsyncCall"};
    for (const Method& m : requestMethods())
        request << QLatin1String(m.js);
    // These two come after the request methods and so take the last ids of that table.
    request << "getCopilotSceneConfig" << "getCopilotCommonConfig";
    QStringList session = {"create", "destroy", "ipcAsyncCall", "copilotIpcAsyncCall", "getChatSessionId"};
    for (const Method& m : sessionMethods())
        session << QLatin1String(m.js);
    QStringList center;
    for (const Method& m : instructionMethods())
        center << QLatin1String(m.js);
    const Expect expects[] = {{ipcClient(), client}, {requestObject(), request}, {newSession(), session},
                              {instructionCenter(), center}};
    for (const Expect& e : expects) {
        // For the session, create at index 0 must have id 1, and the first entry of
        // sessionMethods, at index 5, must have id 6.
        for (int i = 0; i < e.names.size(); ++i)
            EXPECT_EQ(memberId(e.object, e.names.at(i)), i + 1) << e.names.at(i).toStdString();
    }

    const KJSMemberList members = KJObjCopilotIpcClientSession::members();
    // Asserted, not merely expected, because the fixed indexes below rely on the table having this
    // length.
    ASSERT_EQ(int(members.size()), session.size());
    EXPECT_EQ(members.at(0).resultType, VT_UNKNOWN);
    EXPECT_EQ(members.at(0).paramCount, 0);
    for (const KJSMember& m : members) {
        EXPECT_FALSE(m.isProperty);
        EXPECT_EQ(m.flags, 0x40000100u);
    }
    // Index 5 is the first of sessionMethods, after the five fixed names: it takes an object
    // described by its member names, then a second parameter without a description.
    EXPECT_EQ(members.at(5).paramCount, 2);
    EXPECT_EQ(members.at(5).params[0].type, 0x8003);
    EXPECT_EQ(QString::fromWCharArray(members.at(5).params[0].description), QStringLiteral("{data, source}"));
    EXPECT_EQ(members.at(5).params[1].type, VT_VARIANT);
    EXPECT_EQ(members.at(5).params[1].description, nullptr);
    // Index 2 is ipcAsyncCall, whose description lists callMethod; the client's
    // copilotIpcAsyncCall, checked last at index 3, has none.
    EXPECT_EQ(QString::fromWCharArray(members.at(2).params[0].description),
              QStringLiteral("{callMethod, action, data, source}"));

    const KJSMemberList clientMembers = KJObjCopilotIpcClient::members();
    // Request, the client's first member, is a property with flags 0, in contrast to the session
    // table, where no member is a property.
    EXPECT_TRUE(clientMembers.at(0).isProperty);
    EXPECT_EQ(clientMembers.at(0).flags, 0u);
    EXPECT_EQ(clientMembers.at(0).resultType, 0x8003);
    EXPECT_EQ(QString::fromWCharArray(clientMembers.at(3).params[0].description), QStringLiteral("{action, data, source}"));
}
