// The extension-object framework: identity, reference counts, class ids, member tables,
// routing and handing objects out.

#include <gtest/gtest.h>

#include "jsobject/kjcextendjsobj.h"
#include "jstestkit.h"

using namespace testkit;

namespace {

// What the probe classes and handlers report. lastCount starts at -1 so that a call with no
// arguments, which sets 0, differs from no call at all.
struct ProbeLog
{
    int destroyed = 0;
    int calls = 0;
    int lastCount = -1;
    bool throwNext = false;
};
// Global because the handlers are plain functions with no state of their own. The fixture gives it
// fresh values before each test, which also ends throwNext, as no handler clears that flag.
ProbeLog probe;

// Answers the number of arguments it was given. It counts the call before it may throw and writes
// the result only after that point, so a thrown exception leaves the result as it was.
int probeMethod(IJSExtentionObject*, const JSCallContext*, JSApiArguments* arguments, KJSVariant* result,
                KJSVariant*)
{
    ++probe.calls;
    probe.lastCount = kjs::argCount(arguments);
    if (probe.throwNext)
        throw std::runtime_error("boom");
    *result = KJSVariant::fromInt(probe.lastCount);
    return 0;
}

// Answers the text the object was handed out with, so a test can see that the getter got the right
// object.
int probeGetter(IJSExtentionObject* object, const JSCallContext*, KJSVariant* result, KJSVariant*)
{
    *result = KJSVariant::fromString(kjs::userDataText(object));
    return 0;
}

// A probe with user data whose destructor counts, which lets tests see exactly when the last
// reference goes.
class KJObjProbe : public KJCExtendJsObj_VaraintUserData<KJObjProbe>
{
public:
    ~KJObjProbe() override { ++probe.destroyed; }
    static KJSMemberList members()
    {
        // The order here decides the member ids: count is 1, id is 2 and plain is 3. Moving an
        // entry changes the numbers the tests below expect.
        return {
            kjs::method(L"count", kjs::kAsyncMethodFlags, KJSHostObject, &probeMethod,
                        {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()}),
            kjs::property(L"id", &probeGetter),
            kjs::method(L"plain", kjs::kMethodFlags, VT_EMPTY, &probeMethod),
        };
    }
};

class KJObjPlainProbe : public KJCExtendJsObj<KJObjPlainProbe>
{
public:
    static KJSMemberList members() { return {kjs::method(L"only", 0, VT_EMPTY, &probeMethod)}; }
};

class FrameworkTest : public ModuleTest
{
protected:
    void SetUp() override { probe = ProbeLog(); }
};

// Hands a new probe out into result and returns it as a bare pointer without a reference of its
// own. The pointer is good only while result or the host still holds the object.
KJObjProbe* handOutProbe(KJSVariant& result, const QString& id)
{
    EXPECT_EQ(KJObjProbe::handOut(&result, id), 0);
    return static_cast<KJObjProbe*>(objectOf(result));
}

} // namespace

TEST_F(FrameworkTest, QueryInterfaceAnswersOnlyItsTwoIdentities)
{
    auto* object = new KJObjPlainProbe;
    struct Case
    {
        IID iid;
        HRESULT expected;
    } cases[] = {
        {IID_IUnknown, S_OK},
        {IID_IJSExtentionObject, S_OK},
        {IID_IJSONValue, E_NOINTERFACE},
        {IID_IDispatch, E_NOINTERFACE},
        {{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}}, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        // The pointer starts out as something other than null, so a refusal passes only if
        // QueryInterface really writes null to it.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(object->QueryInterface(c.iid, &out), c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(out, static_cast<IJSExtentionObject*>(object));
            // A successful answer adds a reference, from 1 to 2, which the caller has to release;
            // a refusal must leave the count at 1.
            EXPECT_EQ(object->refCount(), 2);
            object->Release();
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(object->refCount(), 1);
        }
    }
    // With no place for the answer the call reports E_POINTER and adds no reference, so the one
    // Release below is enough to free the object.
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    object->Release();
}

// A new object starts with one reference that belongs to its creator. AddRef and Release answer
// the count after the change, so the second Release gives 0 and runs the destructor.
TEST_F(FrameworkTest, ReleaseAtOneDeletesAndAnswersZero)
{
    auto* object = new KJObjProbe;
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(probe.destroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(probe.destroyed, 1);
}

// The id belongs to the class and not to the object: two objects of one class share it, another
// class gets a different one.
TEST_F(FrameworkTest, ClassIdIsAskedOnceAndKept)
{
    KJObjPlainProbe* a = new KJObjPlainProbe;
    KJObjPlainProbe* b = new KJObjPlainProbe;
    const int before = core().classIdRequests;
    const int id = a->getClassId();
    EXPECT_NE(id, -1);
    EXPECT_EQ(a->getClassId(), id);
    EXPECT_EQ(b->getClassId(), id);
    // At most one request rather than exactly one, because an earlier test in the same process may
    // already have fetched the id of this class.
    EXPECT_LE(core().classIdRequests - before, 1);
    EXPECT_NE(KJObjProbe().getClassId(), id); // every class has its own
    a->Release();
    b->Release();
}

// Members are numbered from 1 in the order in which members() lists them, and an unknown name
// gives -1. The table belongs to the class, so it can be read without an object.
TEST_F(FrameworkTest, MemberTableIsBuiltOnceInRegistrationOrder)
{
    auto* object = new KJObjProbe;
    EXPECT_EQ(memberId(object, "count"), 1);
    EXPECT_EQ(memberId(object, "id"), 2);
    EXPECT_EQ(memberId(object, "plain"), 3);
    EXPECT_EQ(memberId(object, "missing"), -1);
    EXPECT_EQ(KJObjProbe::memberTable()->count(), 3);

    // The list counts from 0 and the ids from 1, so the member with id 1 is found at index 0.
    const JSMemberInfo& count = KJObjProbe::memberTable()->members().at(0);
    EXPECT_FALSE(count.isProperty);
    EXPECT_EQ(count.flags, 0x40000100u);
    EXPECT_EQ(count.resultType, 0x8003);
    ASSERT_EQ(count.params.size(), 2);
    EXPECT_EQ(count.params.at(0).type, 0x8003);
    EXPECT_EQ(QString::fromWCharArray(count.params.at(0).description), "{data, source}");
    EXPECT_EQ(count.params.at(1).type, VT_VARIANT);
    EXPECT_EQ(count.params.at(1).description, nullptr);
    EXPECT_TRUE(KJObjProbe::memberTable()->members().at(1).isProperty);
    EXPECT_TRUE(KJObjProbe::memberTable()->members().at(1).params.isEmpty());
    object->Release();
}

// Calls go through the core by name first, then straight to the object by id, to show both what
// reaches a handler and what is turned away.
TEST_F(FrameworkTest, RoutingReachesHandlersOfEachKind)
{
    KJSVariant value;
    KJObjProbe* object = handOutProbe(value, "probe_1");
    ASSERT_NE(object, nullptr);
    // Only the difference to this number is checked, so completions from before this point do not
    // matter.
    const int completes = core().completeCalls;

    CallResult method = call(object, "count", {json({}), function(1), text("x")});
    EXPECT_EQ(method.status, 0);
    EXPECT_EQ(probe.lastCount, 3);
    EXPECT_EQ(method.result.raw().lVal, 3);
    // The core completes the call with the call's result, which the page then gets.
    EXPECT_TRUE(core().lastCompletedHadResult);
    EXPECT_EQ(core().lastCompletedResult.vt(), method.result.vt());
    EXPECT_EQ(core().lastCompletedResult.raw().lVal, 3);

    CallResult none = call(object, "count");
    EXPECT_EQ(probe.lastCount, 0);
    EXPECT_EQ(none.status, 0);

    CallResult property = get(object, "id");
    EXPECT_EQ(property.status, 0);
    EXPECT_EQ(property.result.bstrText(), "probe_1");
    EXPECT_TRUE(core().lastCompletedHadResult);
    EXPECT_EQ(core().lastCompletedResult.bstrText(), "probe_1");
    // Two method calls and one property read make three completions; each of them is completed
    // once.
    EXPECT_EQ(core().completeCalls - completes, 3);

    // No setters are registered; a set reaches no handler and completes nothing.
    KJSVariant newValue = text("y"), error;
    // The property exists but has no setter, so the set answers 1, and the completion count stays
    // at 3.
    EXPECT_EQ(object->setProperty(nullptr, memberId(object, "id"), &newValue, &error), 1);
    EXPECT_EQ(core().completeCalls - completes, 3);

    // A property id asked as a method, or an unknown id, reaches nothing.
    const int before = probe.calls;
    KJSVariant result, host, error2;
    // Member 2 is the property, so asking for it as a method fails just as the unknown id 99 does.
    // The handler's call count and the empty result show that nothing ran.
    EXPECT_EQ(object->callMethod(nullptr, memberId(object, "id"), nullptr, &result, &host, &error2), 1);
    EXPECT_EQ(object->callMethod(nullptr, 99, nullptr, &result, &host, &error2), 1);
    EXPECT_EQ(probe.calls, before);
    EXPECT_EQ(result.vt(), VT_EMPTY);
}

// An exception must not leave the object's interface, as the caller knows only status codes. Its
// text becomes the error, the status is 1 and the result stays unwritten.
TEST_F(FrameworkTest, ExceptionFromHandlerBecomesAnError)
{
    auto* object = new KJObjProbe;
    probe.throwNext = true;
    CallResult r = call(object, "count", {json({})});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorText(), "boom");
    EXPECT_TRUE(r.untouched());
    object->Release();
}

// Follows an object from handing out to its end: it gets mark 1, is attached to the core with its
// user data, and lives on the references of the host and of the value.
TEST_F(FrameworkTest, UserDataObjectsAreHandedOutWithMarkOneAndTheirId)
{
    KJSVariant value;
    KJObjProbe* object = handOutProbe(value, "copilot_ABC");
    ASSERT_NE(object, nullptr);
    int mark = 0;
    object->getMark(&mark);
    EXPECT_EQ(mark, 1);
    object->getMark(nullptr); // writes nothing, must not crash
    ASSERT_EQ(core().attaches.size(), 1u);
    EXPECT_EQ(core().attaches.back().userData, object->getUserData());
    EXPECT_EQ(kjs::userDataText(object), "copilot_ABC");
    EXPECT_EQ(kjs::userDataText(nullptr), "");

    // The host holds the first reference; dropping it and the value frees the object.
    core().reset();
    EXPECT_EQ(probe.destroyed, 0);
    value.clear();
    EXPECT_EQ(probe.destroyed, 1);
}

TEST_F(FrameworkTest, UserDataWithoutTextReadsEmpty)
{
    auto* object = new KJObjProbe;
    EXPECT_EQ(kjs::userDataText(object), "");
    // Unlike readText, userDataText does not convert: the number 5 reads as empty, the same as no
    // user data at all.
    KJSVariant number = KJSVariant::fromInt(5);
    object->setUserData(&number);
    EXPECT_EQ(kjs::userDataText(object), "");
    object->setUserData(nullptr);
    object->Release();
}

TEST_F(FrameworkTest, WithoutACoreNothingIsResolvedOrHandedOut)
{
    // The core is a global that later tests need, so it is set back at the end. The checks in
    // between are EXPECTs, which do not leave the test early and so cannot skip that step.
    orvlite::SetORVJSCore(nullptr);
    KJSVariant result;
    EXPECT_EQ(KJObjProbe::handOut(&result, "x"), 1);
    EXPECT_EQ(result.vt(), VT_EMPTY);
    EXPECT_EQ(probe.destroyed, 1); // released again, not leaked
    KJObjPlainProbe* object = new KJObjPlainProbe;
    // Even a registered name has no id without a core, so -1 here does not mean that the member is
    // missing from the table.
    EXPECT_EQ(memberId(object, "only"), -1);
    object->Release();
    orvlite::SetORVJSCore(&testCore());
}

namespace {

// A handle that may or may not exist, reached through the forwarding handlers.
struct ProbeHandle
{
    // Tests set this to choose whether the handle exists. It is not owned here, so it must be set
    // back to null before the object it points to goes away.
    static ProbeHandle* current;
    static ProbeHandle* instance() { return current; }
    // Knows a single id; any other gives null, and so does "known" itself while no handle is set.
    static ProbeHandle* lookup(const QString& id) { return id == QStringLiteral("known") ? current : nullptr; }

    int operation(kjs::Call& call)
    {
        // Counts the calls that got through and answers the number of arguments, so a test sees
        // both that the handle was reached and that the whole call came with it.
        ++calls;
        *call.result() = KJSVariant::fromInt(call.count());
        return 0;
    }
    int calls = 0;
};
ProbeHandle* ProbeHandle::current = nullptr;

// Offers the same operation by two ways: byHandle asks instance() for the handle, byId looks it up
// by the object's own user data. Each binding yields a plain handler function, so no code is
// needed here to find the handle.
class KJObjForwardProbe : public KJCExtendJsObj_VaraintUserData<KJObjForwardProbe>
{
public:
    static KJSMemberList members()
    {
        return {
            kjs::method(L"byHandle", kjs::kMethodFlags, VT_UNKNOWN,
                        kjs::Bind<kjs::BySingleton<&ProbeHandle::instance>>::to<&ProbeHandle::operation>,
                        {kjs::jsonParam()}),
            kjs::method(L"byId", kjs::kMethodFlags, KJSHostObject,
                        kjs::Bind<kjs::ByUserData<&ProbeHandle::lookup>>::to<&ProbeHandle::operation>),
        };
    }
};

} // namespace

// The two ways of finding a handle refuse with different texts: "empty handle" when there is no
// single instance, "empty inner" when the id leads to none. In both cases the operation is not run
// and the result is not written.
TEST_F(FrameworkTest, ForwardingAnswersItsRefusalsAndLeavesTheResultUntouched)
{
    ProbeHandle handle;
    struct Case
    {
        const char* name;
        const char* member;
        const char* id;
        bool handleExists;
        int status;
        QString error;
    };
    const Case cases[] = {
        {"no handle", "byHandle", "known", false, 1, "empty handle"},
        {"handle", "byHandle", "known", true, 0, ""},
        {"no handle for the id", "byId", "unknown", true, 1, "empty inner"},
        {"handle for the id", "byId", "known", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeHandle::current = c.handleExists ? &handle : nullptr;
        handle.calls = 0;
        KJSVariant value;
        // The id becomes the user data of the object, which is what the lookup behind byId reads.
        // For byHandle it has no effect.
        ASSERT_EQ(KJObjForwardProbe::handOut(&value, c.id), 0);
        IJSExtentionObject* object = objectOf(value);
        ASSERT_NE(object, nullptr);
        CallResult r = call(object, c.member, {json({}), text("x")});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.errorText(), c.error);
        EXPECT_EQ(handle.calls, c.status == 0 ? 1 : 0);
        if (c.status == 0)
            EXPECT_EQ(r.result.raw().lVal, 2) << "the whole call is forwarded";
        else
            EXPECT_TRUE(r.untouched());
    }
    // The handle is a local of this test, so the global pointer must be cleared before it goes out
    // of scope.
    ProbeHandle::current = nullptr;

    KJSVariant result, error;
    // Calls the bound handler directly with no object at all. There is no user data to look up
    // then, so it answers "empty this" and not "empty inner".
    EXPECT_EQ((kjs::Bind<kjs::ByUserData<&ProbeHandle::lookup>>::to<&ProbeHandle::operation>(nullptr, nullptr,
                                                                                             nullptr, &result, &error)),
              1);
    EXPECT_EQ(error.bstrText(), "empty this");
    EXPECT_EQ(result.vt(), VT_EMPTY);
}
