// The call object handlers read and answer through, and the binder that makes the
// host-facing handler from a lookup and a member function.

#include <gtest/gtest.h>

#include "jsobject/kjcextendjsobj.h"
#include "jsobject/kjscall.h"
#include "jstestkit.h"

using namespace testkit;

namespace {

// Keeps the variants and the raw JSApiArguments view over them together. The view points into this
// object's own vector, so the Args must stay alive, unmoved and unresized while a Call reads it. A
// copy's view would still point at the source's storage.
struct Args
{
    explicit Args(KJSVariantList list) : items(list.begin(), list.end())
    {
        arguments.count = int(items.size());
        // With no items the pointer is set to null outright, because data() on an empty vector may
        // or may not be null. The no-argument cases therefore pass count 0 with a null array.
        arguments.items = items.empty() ? nullptr : items.data();
    }
    std::vector<KJSVariant> items;
    JSApiArguments arguments;
};

// What a bound member saw, and how it answers.
struct Target
{
    // Points at a local of the running test, or is null to play the part of a missing handle. Both
    // lookups below read it.
    static Target* current;
    static Target* instance() { return current; }
    // Gives two separate ways to find nothing: an id other than "t1", or "t1" while current is
    // null. The refusal cases use both.
    static Target* byId(const QString& id) { return id == QStringLiteral("t1") ? current : nullptr; }

    // Copies what the call offered into the seen fields, so a test can check it after the call has
    // returned. The callback is read from index 1 because the JSON argument takes index 0. The
    // counter goes up before the answer is built, so a first run answers ran = 1.
    int record(kjs::Call& call)
    {
        ++runs;
        seenUserData = call.userData();
        seenText = call.jsonText(QStringLiteral("name"));
        seenCallback = call.pendingCallback(1);
        return call.ok({{QStringLiteral("ran"), runs}});
    }
    int refuse(kjs::Call& call) { return call.fail(QStringLiteral("no thanks")); }

    // Stays 0 when a lookup refuses, which is how the tests prove that the member was not entered.
    int runs = 0;
    QString seenUserData;
    QString seenText;
    PendingJsCallBack seenCallback;
};
Target* Target::current = nullptr;

using OnId = kjs::Bind<kjs::ByUserData<&Target::byId>>;
using OnIdJson = kjs::Bind<kjs::WithJson<kjs::ByUserData<&Target::byId>>>;
using OnSingleton = kjs::Bind<kjs::WithThis<kjs::BySingleton<&Target::instance>>>;

// Registers the same member under three names that differ only in their binder, so a different
// outcome between record, recordJson and recordAny comes from the lookup and not from the member.
class KJObjBoundProbe : public KJCExtendJsObj_VaraintUserData<KJObjBoundProbe>
{
public:
    static KJSMemberList members()
    {
        return {
            kjs::method(L"record", kjs::kMethodFlags, KJSHostObject, OnId::to<&Target::record>),
            kjs::method(L"recordJson", kjs::kMethodFlags, KJSHostObject, OnIdJson::to<&Target::record>),
            kjs::method(L"recordAny", kjs::kMethodFlags, KJSHostObject, OnSingleton::to<&Target::record>),
            kjs::method(L"refuse", kjs::kMethodFlags, KJSHostObject, OnId::to<&Target::refuse>),
        };
    }
};

class CallTest : public ModuleTest
{
protected:
    // Hands out a new object carrying the given id and returns a borrowed pointer to it. The
    // variant is stored in m_values so the object lives on until TearDown. A failed hand-out is
    // reported here without stopping, so callers assert that the pointer is not null before using
    // it.
    IJSExtentionObject* probe(const QString& id)
    {
        KJSVariant value;
        EXPECT_EQ(KJObjBoundProbe::handOut(&value, id), 0);
        m_values.push_back(value);
        return objectOf(value);
    }
    void TearDown() override
    {
        // The target was a local of the test body and is already destroyed when TearDown runs, so
        // the pointer is dropped first. The held objects are then let go before the base class
        // takes down its own part.
        Target::current = nullptr;
        m_values.clear();
        ModuleTest::TearDown();
    }

private:
    // Holds the variants behind the raw pointers that probe() returned.
    std::vector<KJSVariant> m_values;
};

} // namespace

TEST(CallObject, ReadsTheJsonArgumentOnceAndItsMembers)
{
    // Index 0 holds the object with a text, a nested object and a list; index 1 holds function 3.
    // The checks below use these positions.
    Args a({json({{"name", "n1"}, {"inner", QVariantMap{{"k", 2}}}, {"list", QVariantList{1}}}), function(3)});
    KJSVariant result, error;
    kjs::Call call(nullptr, nullptr, &a.arguments, &result, &error);
    IJSONValue* first = call.json();
    ASSERT_NE(first, nullptr);
    // Comparing pointers rather than contents is what shows that a second json() does not parse or
    // fetch again.
    EXPECT_EQ(call.json(), first) << "the JSON object is read once per call";
    EXPECT_EQ(call.jsonText(QStringLiteral("name")), QStringLiteral("n1"));
    // A missing name reads as an empty text and sets no error. A missing nested object is reported
    // through the return value instead.
    EXPECT_EQ(call.jsonText(QStringLiteral("missing")), QString());
    QVariantMap inner;
    EXPECT_TRUE(call.jsonObject(QStringLiteral("inner"), &inner));
    EXPECT_EQ(inner.value(QStringLiteral("k")).toInt(), 2);
    EXPECT_FALSE(call.jsonObject(QStringLiteral("missing"), &inner));
    EXPECT_EQ(call.jsonMap().value(QStringLiteral("name")).toString(), QStringLiteral("n1"));
    EXPECT_EQ(functionId(call.callback(1)), 3);
    // The count covers the whole argument list, the function included, not just the JSON part.
    EXPECT_EQ(call.count(), 2);
}

TEST(CallObject, WithoutAJsonArgumentEveryReaderAnswersEmpty)
{
    // Three ways to have no JSON object at index 0: no items, a string, and a number. The readers
    // must treat them alike.
    const struct Case
    {
        const char* name;
        KJSVariantList items;
    } cases[] = {{"no argument", {}}, {"text argument", {text("plain")}}, {"number", {KJSVariant::fromInt(4)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Args a(c.items);
        KJSVariant result, error;
        kjs::Call call(nullptr, nullptr, &a.arguments, &result, &error);
        EXPECT_EQ(call.json(), nullptr);
        EXPECT_TRUE(call.jsonMap().isEmpty());
        EXPECT_EQ(call.jsonText(QStringLiteral("name")), QString());
        // The output pointer is null here, so the reader has to answer false before it writes
        // through it.
        EXPECT_FALSE(call.jsonObject(QStringLiteral("name"), nullptr));
        // Index 5 lies past the end in each case, as the lists hold one item at most. The answer
        // is an empty variant, not a read beyond the array.
        EXPECT_TRUE(call.callback(5).isEmptyOrNull());
    }
}

TEST(CallObject, PendingCallbackKeepsThePageContextOrTheEmptyOne)
{
    Args a({json({}), function(8)});
    KJSVariant result, error;
    const JSCallContext page = pageContext(11, 99);
    // The Call is a temporary that ends with this statement, so the checks below read what the
    // pending callback itself holds and not the call.
    const PendingJsCallBack withPage = kjs::Call(nullptr, &page, &a.arguments, &result, &error).pendingCallback(1);
    EXPECT_EQ(withPage.context.id, 11);
    EXPECT_EQ(withPage.context.id64, 99);
    EXPECT_EQ(functionId(withPage.jsCallBackFunc), 8);
    // The same arguments with a null page context: the pending callback then carries the ids of
    // JSCallContext::empty(), so later code finds a context in it either way.
    const PendingJsCallBack without = kjs::Call(nullptr, nullptr, &a.arguments, &result, &error).pendingCallback(1);
    EXPECT_EQ(without.context.id, JSCallContext::empty().id);
    EXPECT_EQ(without.context.id64, JSCallContext::empty().id64);
}

// There are three answers. ok gives status 0 and fills the result; fail gives status 1 but still
// fills the result, with success false and a message; error gives status 1, fills the error and
// leaves the result empty. Status 1 alone therefore does not tell a caller where to find the text.
TEST(CallObject, AnswersSetTheResultOrTheErrorWithTheirStatus)
{
    Args a({});
    {
        KJSVariant result, error;
        kjs::Call call(nullptr, nullptr, &a.arguments, &result, &error);
        // The given map is wrapped, not returned bare: {k: 1} comes back as success true with k
        // under "data".
        EXPECT_EQ(call.ok({{QStringLiteral("k"), 1}}), 0);
        CallResult r;
        r.result = result;
        EXPECT_TRUE(r.map().value(QStringLiteral("success")).toBool());
        EXPECT_EQ(r.map().value(QStringLiteral("data")).toMap().value(QStringLiteral("k")).toInt(), 1);
        EXPECT_TRUE(error.isEmptyOrNull());
    }
    {
        KJSVariant result, error;
        kjs::Call call(nullptr, nullptr, &a.arguments, &result, &error);
        EXPECT_EQ(call.fail(QStringLiteral("bad")), 1);
        CallResult r;
        r.result = result;
        EXPECT_FALSE(r.map().value(QStringLiteral("success")).toBool());
        EXPECT_EQ(r.map().value(QStringLiteral("message")).toString(), QStringLiteral("bad"));
        EXPECT_TRUE(error.isEmptyOrNull());
    }
    {
        // The error starts as the number 3, so the check shows that error() replaces an earlier
        // value and does not depend on an empty one.
        KJSVariant result, error = KJSVariant::fromInt(3);
        kjs::Call call(nullptr, nullptr, &a.arguments, &result, &error);
        EXPECT_EQ(call.error(QStringLiteral("thrown")), 1);
        EXPECT_EQ(error.bstrText(), QStringLiteral("thrown"));
        EXPECT_EQ(result.vt(), VT_EMPTY);
    }
}

TEST_F(CallTest, BoundMemberRunsOnTheHandleTheLookupFound)
{
    Target target;
    Target::current = &target;
    IJSExtentionObject* object = probe(QStringLiteral("t1"));
    ASSERT_NE(object, nullptr);
    // Follows one call from end to end. The id "t1" leads byId to the target, record reads "n2"
    // from index 0 and function 5 from index 1, and the answer comes back as data.ran = 1.
    const CallResult r = call(object, QStringLiteral("record"), {json({{"name", "n2"}}), function(5)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(target.runs, 1);
    EXPECT_EQ(target.seenUserData, QStringLiteral("t1"));
    EXPECT_EQ(target.seenText, QStringLiteral("n2"));
    EXPECT_EQ(functionId(target.seenCallback.jsCallBackFunc), 5);
    EXPECT_EQ(target.seenCallback.context.id, pageContext().id);
    EXPECT_EQ(r.map().value(QStringLiteral("data")).toMap().value(QStringLiteral("ran")).toInt(), 1);

    // Called without arguments, which this binder allows because it has no JSON check. The refusal
    // is the member's own, so its text is in the result's message.
    const CallResult refused = call(object, QStringLiteral("refuse"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.map().value(QStringLiteral("message")).toString(), QStringLiteral("no thanks"));
}

TEST_F(CallTest, LookupsRefuseInTheirOrderAndTheMemberNeverRuns)
{
    Target target;
    struct Case
    {
        const char* name;
        const char* member;
        const char* id;
        bool targetExists;
        KJSVariantList arguments;
        QString error;
    };
    // The fourth case fixes the order of the checks: with neither a handle nor a JSON object the
    // answer is "empty inner", so the id lookup runs before the JSON check. "empty json obj" shows
    // up once the handle has been found, as in the third case.
    const Case cases[] = {
        {"unknown id", "record", "t2", true, {json({})}, "empty inner"},
        {"no handle for the id", "record", "t1", false, {json({})}, "empty inner"},
        {"no JSON object", "recordJson", "t1", true, {text("x")}, "empty json obj"},
        {"no JSON object and no handle", "recordJson", "t2", true, {text("x")}, "empty inner"},
        {"no singleton", "recordAny", "t1", false, {json({})}, "empty handle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Target and counter are set again for each case, so a case does not depend on the one
        // before it.
        Target::current = c.targetExists ? &target : nullptr;
        target.runs = 0;
        IJSExtentionObject* object = probe(QString::fromLatin1(c.id));
        ASSERT_NE(object, nullptr);
        const CallResult r = call(object, QString::fromLatin1(c.member), c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errorText(), c.error);
        EXPECT_TRUE(r.untouched());
        EXPECT_EQ(target.runs, 0);
    }

    // Without an object, "empty this" comes first for both kinds of lookup.
    Target::current = &target;
    // The target exists here, so the missing object is the one reason left to refuse. The
    // arguments are null as well, so the handler must refuse before it reads them.
    for (JSMethodHandler handler : {OnId::to<&Target::record>, OnSingleton::to<&Target::record>}) {
        KJSVariant result, error;
        EXPECT_EQ(handler(nullptr, nullptr, nullptr, &result, &error), 1);
        EXPECT_EQ(error.bstrText(), QStringLiteral("empty this"));
        EXPECT_EQ(result.vt(), VT_EMPTY);
    }
    EXPECT_EQ(target.runs, 0);
}

TEST(CallObject, OptionalJsonMapTakesNoArgumentsButRefusesANonObject)
{
    const struct Case
    {
        const char* name;
        KJSVariantList items;
        bool accepted;
        QString error;
        int members;
    } cases[] = {
        {"no argument", {}, true, "", 0},
        {"an object", {json({{"a", 1}})}, true, "", 1},
        {"a number", {KJSVariant::fromInt(3)}, false, "empty json obj", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Args a(c.items);
        KJSVariant result, error;
        kjs::Call call(nullptr, nullptr, &a.arguments, &result, &error);
        // The map starts with a stale member. A size of 0 after the empty and the refused case
        // shows that optionalJsonMap clears the map whether or not it accepts the call.
        QVariantMap map{{"stale", 1}};
        EXPECT_EQ(call.optionalJsonMap(&map), c.accepted);
        EXPECT_EQ(error.bstrText(), c.error);
        EXPECT_EQ(map.size(), c.members);
    }
}

namespace {

// A lookup that finds a handle for another object, or refuses with its own status.
struct Subject
{
    int id = 0;
};
struct Helper
{
    int describe(Subject* subject, kjs::Call& call) { return call.ok({{QStringLiteral("id"), subject->id}}); }
};
Helper helper;
Subject subject{7};

struct ForSubject
{
    // Returns a pair: the object whose member runs and the object passed to that member. With no
    // arguments it first sets its own status on the call and then returns an empty pair, and the
    // binder answers with that status.
    static kjs::HandleFor<Helper, Subject> find(kjs::Call& call)
    {
        if (call.count() == 0) {
            call.refuse(0x55);
            return {};
        }
        return {&helper, &subject};
    }
};

// A free function in the member's place: the found object arrives as its first parameter.
int countOf(Subject* found, kjs::Call& call)
{
    return call.ok({{QStringLiteral("id"), found->id}, {QStringLiteral("count"), call.count()}});
}

struct JustSubject
{
    // Returns a bare pointer instead of a pair, which is the form a bound free function takes.
    static Subject* find(kjs::Call&) { return &subject; }
};

} // namespace

TEST(CallBinder, BindsAMemberForAnotherObjectAFunctionAndALookupsOwnStatus)
{
    Args one({text("x")});
    Args none({});
    KJSVariant result, error;
    const JSMethodHandler forSubject = kjs::Bind<ForSubject>::to<&Helper::describe>;
    EXPECT_EQ(forSubject(nullptr, nullptr, &one.arguments, &result, &error), 0);
    CallResult r;
    r.result = result;
    EXPECT_EQ(r.map().value(QStringLiteral("data")).toMap().value(QStringLiteral("id")).toInt(), 7);

    KJSVariant refusedResult, refusedError;
    // The lookup's 0x55 comes back as it is, and the binder adds no text of its own: result and
    // error both stay empty.
    EXPECT_EQ(forSubject(nullptr, nullptr, &none.arguments, &refusedResult, &refusedError), 0x55);
    EXPECT_EQ(refusedResult.vt(), VT_EMPTY);
    EXPECT_TRUE(refusedError.isEmptyOrNull());

    KJSVariant counted, countedError;
    EXPECT_EQ((kjs::Bind<JustSubject>::to<&countOf>(nullptr, nullptr, &one.arguments, &counted, &countedError)), 0);
    CallResult c;
    c.result = counted;
    EXPECT_EQ(c.map().value(QStringLiteral("data")).toMap().value(QStringLiteral("count")).toInt(), 1);
}
