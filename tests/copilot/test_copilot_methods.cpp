// The copilot object's methods: registration, the common checks, the parameter checks
// and what reaches the copilot manager.

#include <QCoreApplication>
#include <QRegularExpression>

#include "copilot/kjobjcopilot.h"
#include "copilotfixture.h"

using namespace testkit;
using copilottest::CopilotTest;

namespace {

const QString kTriggerType = QStringLiteral("trigger_type");

// A null string leaves its key out, while an empty one that is not null puts the key in with an
// empty value. So a null bubble id with "t1" gives just {trigger_id: t1}, and two empty literals
// give both keys without content. The parameter checks need both forms.
QVariantMap bubbleData(const QString& bubbleId, const QString& triggerId)
{
    QVariantMap data;
    if (!bubbleId.isNull())
        data.insert(QStringLiteral("bubble_id"), bubbleId);
    if (!triggerId.isNull())
        data.insert(QStringLiteral("trigger_id"), triggerId);
    return data;
}

// Gives each test a new copilot and then empties the manager's record, which already holds the
// creation. A test can therefore demand that a refused call left the record empty.
class CopilotMethodsTest : public CopilotTest
{
protected:
    void SetUp() override
    {
        CopilotTest::SetUp();
        copilot = createCopilot({});
        id = idOf(copilot);
        manager.clearCalls();
    }

    IJSExtentionObject* copilot = nullptr;
    QString id;
};

// Pins down the registration table row by row and in order, so adding, removing or moving a method
// means changing the list here as well. It needs no copilot and runs without the fixture.
TEST(CopilotRegistration, TwentyOneMethodsWithTheirFlagsResultTypesAndParameters)
{
    struct Expected
    {
        const wchar_t* name;
        quint32 flags;
        qint32 resultType;
        std::vector<qint32> params;
    };
    // getChatSession is listed with no parameters, although it also takes an optional JSON object,
    // as the tests at the end show.
    const std::vector<Expected> expected{
        {L"getChatSession", 0x40, 0xd, {}},
        {L"destroy", 0x40000040, 0x8003, {}},
        {L"registerEventNotify", 0x40000040, 0x8003, {0xc}},
        {L"registerReplyQuestionCb", 0x40000040, 0x8003, {0xc}},
        {L"receiveQuestion", 0x40, 0x8003, {0x8003, 0xc}},
        {L"stopQuestion", 0x40, 0x8003, {0x8003}},
        {L"triggerBubble", 0x40, 0x8003, {0x8003, 0xc}},
        {L"notifyEvent", 0x40, 0x8003, {0x8003}},
        {L"dispatchBubbleId", 0x40, 0x8003, {0x8003}},
        {L"getIcon", 0x40, 0x8003, {0x8003}},
        {L"getSceneSign", 0x40000040, 0x8003, {}},
        {L"getUserSessList", 0x40000040, 0x8003, {0x8003, 0xc}},
        {L"getSessMsgHistory", 0x40000040, 0x8003, {0x8003, 0xc}},
        {L"reportSessMsgHistory", 0x40000040, 0x8003, {0x8003, 0xc}},
        {L"registerSceneNotify", 0x40000040, 0x8003, {0xc}},
        {L"triggerQuote", 0x40000040, 0x8003, {0x8003}},
        {L"clearQuote", 0x40000040, 0x8003, {0x8003}},
        {L"getAction", 0x40000040, 0x8003, {0x8003}},
        {L"registerQuoteNotify", 0x40000040, 0x8003, {0xc}},
        {L"checkFunctionSupport", 0x40000040, 0x8003, {0x8003}},
        {L"createBubbleId", 0x40000040, 0x8003, {}},
    };
    const KJSMemberList members = KJObjCopilot::members();
    // Has to stop the test on a mismatch, because the loop uses the position in members as an
    // index into expected.
    ASSERT_EQ(members.size(), expected.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const KJSMember& m = members[i];
        SCOPED_TRACE(QString::fromWCharArray(expected[i].name).toStdString());
        // Wrapped in std::wstring to compare the characters; two wchar_t pointers would be
        // compared by address.
        EXPECT_EQ(std::wstring(m.name), std::wstring(expected[i].name));
        EXPECT_FALSE(m.isProperty);
        EXPECT_EQ(m.flags, expected[i].flags);
        EXPECT_EQ(m.resultType, expected[i].resultType);
        // Also guards the loop below, which reads the expected types by the member's own count.
        ASSERT_EQ(m.paramCount, int(expected[i].params.size()));
        for (int p = 0; p < m.paramCount; ++p) {
            EXPECT_EQ(m.params[p].type, expected[i].params[p]);
            EXPECT_EQ(m.params[p].description, nullptr);
        }
    }
}

// Calls each registered handler directly with a null object, bypassing the call helper. Because it
// walks the registration table, a newly added method is checked without a change here.
TEST(CopilotRegistration, EveryMethodWithoutObjectAnswersEmptyThis)
{
    for (const KJSMember& m : KJObjCopilot::members()) {
        const JSCallContext context = pageContext();
        JSApiArguments arguments;
        KJSVariant result;
        KJSVariant error;
        // The table stores the handler in another type, so it is cast back before the call. The
        // compiler cannot check this cast: a handler with a different signature would still build
        // and then fail when run.
        EXPECT_EQ(reinterpret_cast<JSMethodHandler>(m.handler)(nullptr, &context, &arguments, &result, &error), 1);
        EXPECT_EQ(error.bstrText(), QStringLiteral("empty this"));
        // The failure is told by the return value and the error alone; the result stays unset.
        EXPECT_EQ(result.vt(), VT_EMPTY);
    }
}

// Each of the ten methods is tried with no argument and with the text "{}", which makes twenty
// refusals. JSON text is not parsed in place of an object, even where the text would describe one.
TEST_F(CopilotMethodsTest, MethodsTakingAJsonObjectRefuseOtherValues)
{
    const char* methods[] = {"receiveQuestion", "stopQuestion", "triggerBubble", "notifyEvent", "dispatchBubbleId",
                             "getIcon", "triggerQuote", "clearQuote", "getAction", "checkFunctionSupport"};
    for (const char* method : methods) {
        for (const KJSVariantList& args : {KJSVariantList{}, KJSVariantList{text(QStringLiteral("{}"))}}) {
            CallResult r = call(copilot, QLatin1String(method), args);
            EXPECT_EQ(r.status, 1) << method;
            EXPECT_EQ(r.errorText(), QStringLiteral("empty json obj")) << method;
            // The result is left alone here, unlike in a failed parameter check, which fills it
            // with "success" and "message".
            EXPECT_TRUE(r.untouched()) << method;
        }
    }
    EXPECT_TRUE(manager.calls().isEmpty());
}

// These arguments are proper objects with unfit content, so the answer is a result map and not an
// error text. The same wording must appear in the log together with the method and the copilot's
// id.
TEST_F(CopilotMethodsTest, ParameterChecksFailWithTheirTexts)
{
    struct Case
    {
        const char* method;
        QVariantMap argument;
        QString text;
    };
    // A missing key and an empty value count as the same fault, as the two receiveQuestion rows
    // show. The four triggerBubble rows take its needs in turn: a trigger_type, "data" that is
    // present, "data" that is an object, and a bubble_id or trigger_id with content.
    const Case cases[] = {
        {"receiveQuestion", {{QStringLiteral("question"), QStringLiteral("q")}}, QStringLiteral("bubble_id para is empty")},
        {"receiveQuestion", {{QStringLiteral("bubble_id"), QString()}}, QStringLiteral("bubble_id para is empty")},
        {"stopQuestion", {{QStringLiteral("msg_seq"), QStringLiteral("1")}}, QStringLiteral("bubble_id para is empty")},
        {"triggerBubble", {{QStringLiteral("data"), bubbleData(QStringLiteral("b"), QString())}},
         QStringLiteral("trigger_type para is empty")},
        {"triggerBubble", {{kTriggerType, QStringLiteral("click")}}, QStringLiteral("data para data is null")},
        {"triggerBubble", {{kTriggerType, QStringLiteral("click")}, {QStringLiteral("data"), QStringLiteral("text")}},
         QStringLiteral("data para data is null")},
        {"triggerBubble",
         {{kTriggerType, QStringLiteral("click")}, {QStringLiteral("data"), bubbleData(QStringLiteral(""), QStringLiteral(""))}},
         QStringLiteral("bubble_id para and trigger_id para both are empty")},
        {"notifyEvent", {{QStringLiteral("data"), QVariantMap()}}, QStringLiteral("event_type para is empty")},
        {"dispatchBubbleId", {{QStringLiteral("bubble_id"), QStringLiteral("b")}},
         QStringLiteral("create_bubble_key para is empty")},
        {"dispatchBubbleId", {{QStringLiteral("create_bubble_key"), QStringLiteral("k")}},
         QStringLiteral("bubble_id para is empty")},
        {"triggerQuote", {}, QStringLiteral("quote_id is empty")},
        {"clearQuote", {{QStringLiteral("quote_id"), QString()}}, QStringLiteral("quote_id is empty")},
        {"getAction", {}, QStringLiteral("action_type is empty")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + ": " + c.text.toStdString());
        LogCapture log;
        // The callback is passed in every row, also to methods that take only an object, such as
        // stopQuestion. It does not change the outcome of the checks.
        CallResult r = call(copilot, QLatin1String(c.method), {json(c.argument), function(1)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.map().value(QStringLiteral("success")).toBool(), false);
        EXPECT_EQ(r.map().value(QStringLiteral("message")).toString(), c.text);
        EXPECT_TRUE(log.contains(QStringLiteral("KJObjCopilot::%1, warning: copilot_id: %2, errorMsg: %3")
                                     .arg(QLatin1String(c.method), id, c.text)));
    }
    // Checked once after all the rows: a single call that got past its parameter check would show
    // here.
    EXPECT_TRUE(manager.calls().isEmpty());
}

// Makes a valid call per row and compares the manager's record exactly: the operation, the
// copilot's id and the arguments in order. Where the page passes a function, the manager does not
// receive it but gets a callback name as text, for example "onTriggerBubbleCallback".
TEST_F(CopilotMethodsTest, ForwardedCallsReachTheManager)
{
    struct Case
    {
        const char* method;
        KJSVariantList arguments;
        QString operation;
        QString copilotId; // "" where the manager gets none
        QVariantList managerArguments;
    };
    const QVariantMap question{{QStringLiteral("bubble_id"), QStringLiteral("b1")}, {QStringLiteral("text"), QStringLiteral("hi")}};
    // How much of the page's object is passed on differs. receiveQuestion sends the whole map.
    // stopQuestion sends three fixed fields, so "other" is dropped and the missing msg_seq becomes
    // "". notifyEvent replaces missing "data" with an empty map. triggerQuote, clearQuote and
    // getAction send only the bare text of their one field.
    const Case cases[] = {
        {"registerEventNotify", {function(1)}, QStringLiteral("registerEventNotify"), id, {QStringLiteral("onEventNotifyCallback")}},
        {"registerSceneNotify", {function(1)}, QStringLiteral("registerSceneNotify"), id, {QStringLiteral("onSceneChangedCallback")}},
        {"registerQuoteNotify", {function(1)}, QStringLiteral("registerQuoteNotify"), id, {QStringLiteral("onQuoteChangedCallback")}},
        {"receiveQuestion", {json(question), function(1)}, QStringLiteral("receiveQuestion"), id,
         {question, QStringLiteral("onReceiveQuestionCallback")}},
        {"stopQuestion",
         {json({{QStringLiteral("bubble_id"), QStringLiteral("b1")}, {QStringLiteral("event_type"), QStringLiteral("stop")},
                {QStringLiteral("other"), 1}})},
         QStringLiteral("stopQuestion"), id,
         {QVariantMap{{QStringLiteral("bubble_id"), QStringLiteral("b1")}, {QStringLiteral("msg_seq"), QStringLiteral("")},
                      {QStringLiteral("event_type"), QStringLiteral("stop")}}}},
        {"triggerBubble",
         {json({{kTriggerType, QStringLiteral("click")}, {QStringLiteral("data"), bubbleData(QString(), QStringLiteral("t1"))}}),
          function(1)},
         QStringLiteral("triggerBubble"), id,
         {QStringLiteral("click"), bubbleData(QString(), QStringLiteral("t1")), QStringLiteral("onTriggerBubbleCallback")}},
        {"notifyEvent",
         {json({{QStringLiteral("event_type"), QStringLiteral("ev")}, {QStringLiteral("data"), QVariantMap{{QStringLiteral("a"), 1}}}})},
         QStringLiteral("notifyEvent"), id, {QStringLiteral("ev"), QVariantMap{{QStringLiteral("a"), 1}}}},
        {"notifyEvent", {json({{QStringLiteral("event_type"), QStringLiteral("ev")}})}, QStringLiteral("notifyEvent"), id,
         {QStringLiteral("ev"), QVariantMap()}},
        {"dispatchBubbleId",
         {json({{QStringLiteral("create_bubble_key"), QStringLiteral("k")}, {QStringLiteral("bubble_id"), QStringLiteral("b")}})},
         QStringLiteral("dispatchBubbleId"), id,
         {QVariantMap{{QStringLiteral("create_bubble_key"), QStringLiteral("k")}, {QStringLiteral("bubble_id"), QStringLiteral("b")}}}},
        {"triggerQuote", {json({{QStringLiteral("quote_id"), QStringLiteral("q1")}})}, QStringLiteral("triggerQuote"), id,
         {QStringLiteral("q1")}},
        {"clearQuote", {json({{QStringLiteral("quote_id"), QStringLiteral("q2")}})}, QStringLiteral("clearQuote"), id,
         {QStringLiteral("q2")}},
        {"getAction", {json({{QStringLiteral("action_type"), QStringLiteral("insert")}})}, QStringLiteral("getAction"), id,
         {QStringLiteral("insert")}},
        {"getIcon",
         {json({{QStringLiteral("icon_ids"), QVariantList{QStringLiteral("b"), QStringLiteral("a")}},
                {QStringLiteral("theme"), QStringLiteral("dark")}})},
         QStringLiteral("getIcon"), id, {QStringList{QStringLiteral("b"), QStringLiteral("a")}, QStringLiteral("dark")}},
        {"getSceneSign", {}, QStringLiteral("getSceneSign"), id, {}},
        {"checkFunctionSupport", {json({{QStringLiteral("functions"), QVariantList{QStringLiteral("f1")}}})},
         QStringLiteral("checkFunctionSupport"), QString(),
         {QVariantMap{{QStringLiteral("functions"), QVariantList{QStringLiteral("f1")}}}}},
        {"getSessMsgHistory",
         {json({{QStringLiteral("data"), QStringLiteral("{\"sess_id\":\"s\"}")}, {QStringLiteral("source"), QStringLiteral("pane")}}),
          function(1)},
         QStringLiteral("getSessMsgHistory"), id,
         {QVariantMap{{QStringLiteral("data"), QStringLiteral("{\"sess_id\":\"s\"}")}, {QStringLiteral("source"), QStringLiteral("pane")}},
          QStringLiteral("onGetSessMsgHistoryCallback")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Needed for each row, since notifyEvent occurs twice and a row expects exactly one call
        // of its operation.
        manager.clearCalls();
        CallResult r = call(copilot, QLatin1String(c.method), c.arguments);
        EXPECT_EQ(r.status, 0) << r.errorText().toStdString();
        EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool());
        const auto calls = manager.callsOf(c.operation);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].copilotId, c.copilotId);
        // Compares the whole list, so an additional or reordered argument fails as well as a wrong
        // one.
        EXPECT_EQ(calls[0].arguments, c.managerArguments);
    }
}

// Unfit icon_ids never make the call fail. The number 7 is sent as the text "7", while a single
// text is not wrapped into a list of one and gives an empty list, just like an absent member.
TEST_F(CopilotMethodsTest, IconIdsAreTakenAsAListOfTexts)
{
    struct Case
    {
        const char* name;
        QVariant iconIds; // invalid: the member is absent
        QStringList sent;
    };
    const Case cases[] = {
        {"texts", QVariantList{QStringLiteral("b"), QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("a")}},
        {"number among texts", QVariantList{7, QStringLiteral("x")}, {QStringLiteral("7"), QStringLiteral("x")}},
        {"a single text is no list", QStringLiteral("a"), {}},
        {"absent", QVariant(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.clearCalls();
        QVariantMap argument{{QStringLiteral("theme"), QStringLiteral("light")}};
        // Inserting an invalid value would still create the key, and the "absent" case would then
        // no longer test absence.
        if (c.iconIds.isValid())
            argument.insert(QStringLiteral("icon_ids"), c.iconIds);
        CallResult r = call(copilot, QStringLiteral("getIcon"), {json(argument)});
        EXPECT_EQ(r.status, 0);
        const auto calls = manager.callsOf(QStringLiteral("getIcon"));
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].arguments.value(0).toStringList(), c.sent);
        EXPECT_EQ(calls[0].arguments.value(1).toString(), QStringLiteral("light"));
    }
}

// Queries are answered in the result of the call itself, not through a callback, with the
// manager's answer under "data".
TEST_F(CopilotMethodsTest, QueriesAnswerTheManagersMapsAsData)
{
    // Only "b" is given an icon. The text expected for "a", "icon_dark_a", is made up of the theme
    // and the id, so it also shows that both reached the manager. The list sits in a "data" member
    // inside the result's "data", hence the two lookups below.
    manager.setIcons({{QStringLiteral("b"), QStringLiteral("data_b")}});
    CallResult icons = call(copilot, QStringLiteral("getIcon"),
                            {json({{QStringLiteral("icon_ids"), QVariantList{QStringLiteral("b"), QStringLiteral("a")}},
                                   {QStringLiteral("theme"), QStringLiteral("dark")}})});
    // In ascending order of the ids, whatever order they were asked in.
    EXPECT_EQ(icons.map().value(QStringLiteral("data")).toMap().value(QStringLiteral("data")).toList(),
              (QVariantList{QVariantMap{{QStringLiteral("icon_id"), QStringLiteral("a")}, {QStringLiteral("icon_data"), QStringLiteral("icon_dark_a")}},
                            QVariantMap{{QStringLiteral("icon_id"), QStringLiteral("b")}, {QStringLiteral("icon_data"), QStringLiteral("data_b")}}}));

    manager.setAction(QStringLiteral("insert"), {{QStringLiteral("label"), QStringLiteral("Insert")}});
    CallResult action = call(copilot, QStringLiteral("getAction"), {json({{QStringLiteral("action_type"), QStringLiteral("insert")}})});
    EXPECT_EQ(action.map().value(QStringLiteral("data")).toMap(), (QVariantMap{{QStringLiteral("label"), QStringLiteral("Insert")}}));

    // No support was set up beforehand, so the two true values are the manager's own answer for
    // the names it was asked about.
    CallResult support = call(copilot, QStringLiteral("checkFunctionSupport"),
                              {json({{QStringLiteral("functions"), QVariantList{QStringLiteral("f1"), QStringLiteral("f2")}}})});
    EXPECT_EQ(support.map().value(QStringLiteral("data")).toMap(),
              (QVariantMap{{QStringLiteral("f1"), true}, {QStringLiteral("f2"), true}}));

    // The scene sign gains the platform fields it lacks and keeps the ones it has.
    manager.setSceneSign({{QStringLiteral("sign"), QStringLiteral("s1")}, {QStringLiteral("product"), QStringLiteral("")}});
    // What counts is whether a key is present, not whether it has content: the empty "product"
    // stays empty, and only client_type and component are added. The session list request behaves
    // differently and replaces the page's product.
    CallResult sign = call(copilot, QStringLiteral("getSceneSign"));
    EXPECT_EQ(sign.map().value(QStringLiteral("data")).toMap(),
              (QVariantMap{{QStringLiteral("sign"), QStringLiteral("s1")},
                           {QStringLiteral("product"), QStringLiteral("")},
                           {QStringLiteral("client_type"), QStringLiteral("zel-pc")},
                           {QStringLiteral("component"), QCoreApplication::applicationName()}}));
}

// A missing manager is not an error for the page: each call here still returns 0 and reports
// success, and only the data is empty.
TEST_F(CopilotMethodsTest, WithoutManagerQueriesAnswerEmptyAndNothingIsSent)
{
    manager.switchOff();
    struct Case
    {
        const char* method;
        KJSVariantList arguments;
        QVariantMap data;
    };
    // getIcon is the exception among the empty answers: its "data" still holds a list, which is
    // empty, so a page can go through it without a special case.
    const Case cases[] = {
        {"getSceneSign", {}, {}},
        {"getIcon", {json({{QStringLiteral("icon_ids"), QVariantList{QStringLiteral("a")}}})}, {{QStringLiteral("data"), QVariantList()}}},
        {"getAction", {json({{QStringLiteral("action_type"), QStringLiteral("x")}})}, {}},
        {"checkFunctionSupport", {json({})}, {}},
        {"receiveQuestion", {json({{QStringLiteral("bubble_id"), QStringLiteral("b")}}), function(1)}, {}},
        {"triggerQuote", {json({{QStringLiteral("quote_id"), QStringLiteral("q")}})}, {}},
        {"registerEventNotify", {function(2)}, {}},
        {"getSessMsgHistory", {json({{QStringLiteral("data"), QStringLiteral("{}")}}), function(3)}, {}},
    };
    for (const Case& c : cases) {
        CallResult r = call(copilot, QLatin1String(c.method), c.arguments);
        EXPECT_EQ(r.status, 0) << c.method;
        EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool()) << c.method;
        // A result with no "data" also reads as an empty map, so these rows do not tell missing
        // data from empty data.
        EXPECT_EQ(r.map().value(QStringLiteral("data")).toMap(), c.data) << c.method;
    }
    // The loop turns first, so that a callback arriving late would be seen by the check below.
    drainEvents();
    EXPECT_TRUE(manager.calls().isEmpty());
    EXPECT_TRUE(core().calls.empty()); // the history callback never fires
}

// A bubble id is made of the chat session's id, an underscore and 32 upper-case hexadecimal
// digits. Without a chat session it begins with the underscore and is 33 characters long. Only the
// last part tells two such ids apart, so it must be new on each call.
TEST_F(CopilotMethodsTest, BubbleIdsCarryTheChatSessionIdAndAFreshUuid)
{
    const QString first = call(copilot, QStringLiteral("createBubbleId")).map().value(QStringLiteral("data")).toMap().value(QStringLiteral("bubble_id")).toString();
    const QString second = call(copilot, QStringLiteral("createBubbleId")).map().value(QStringLiteral("data")).toMap().value(QStringLiteral("bubble_id")).toString();
    // No chat session yet: the id part is empty.
    EXPECT_TRUE(copilottest::isCompactId(first, QStringLiteral("_"))) << first.toStdString();
    EXPECT_TRUE(copilottest::isCompactId(second, QStringLiteral("_")));
    EXPECT_NE(first, second);
    // The ids are made without asking the manager.
    EXPECT_TRUE(manager.calls().isEmpty());
}

// A copilot hands out its chat session once. Later calls are refused with a message in the result
// map, whether or not they bring an argument, so the page has to keep the object it got first.
TEST_F(CopilotMethodsTest, GetChatSessionIsRefusedASecondTime)
{
    CallResult first = call(copilot, QStringLiteral("getChatSession"), {json({{QStringLiteral("scene"), QStringLiteral("s")}})});
    EXPECT_EQ(first.status, 0);
    ASSERT_NE(objectOf(first.result), nullptr);
    // The session object carries the copilot's id as its user data, the same text as the copilot
    // object itself.
    EXPECT_EQ(idOf(objectOf(first.result)), id);

    for (const KJSVariantList& args : {KJSVariantList{}, KJSVariantList{json({})}}) {
        CallResult again = call(copilot, QStringLiteral("getChatSession"), args);
        EXPECT_EQ(again.status, 1);
        EXPECT_EQ(again.map().value(QStringLiteral("success")).toBool(), false);
        EXPECT_EQ(again.map().value(QStringLiteral("message")).toString(), QStringLiteral("chatSession has been created"));
    }
}

// A refused argument must not use up the one chat session a copilot can give.
TEST_F(CopilotMethodsTest, GetChatSessionWithAnArgumentThatIsNoObjectCreatesNone)
{
    CallResult r = call(copilot, QStringLiteral("getChatSession"), {text(QStringLiteral("x"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorText(), QStringLiteral("empty json obj"));
    // Succeeds only if the refused call created nothing; otherwise it would be turned down with
    // "chatSession has been created".
    EXPECT_EQ(call(copilot, QStringLiteral("getChatSession")).status, 0);
}

} // namespace
