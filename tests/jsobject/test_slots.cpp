// The slot layout a host compiled apart relies on: each operation sits at the vtable index
// its table gives, on every target. Slots are read from the real vtables and called as raw
// function pointers, the way such a host calls them.

#include <functional>

#include <gtest/gtest.h>

#include "jsobject/kjcextendjsobj.h"
#include "jsobject/kjsonvalue.h"
#include "jstestkit.h"

using namespace testkit;

namespace {

// Plain member functions are thiscall on 32-bit Windows; the COM operations say their
// convention (STDMETHODCALLTYPE); variadic members are always cdecl.
#if defined(_WIN32) && defined(__i386__)
#define MEMBER_CALL __attribute__((thiscall))
#else
#define MEMBER_CALL
#endif

// The first pointer-sized field of a polymorphic object is its vtable pointer, and the index
// counts entries in that table. The address must be that of the interface being tested: a class
// with several interface bases holds one such pointer per base.
void* slotOf(const void* object, int index)
{
    return (*static_cast<void* const* const*>(object))[index];
}

// Callers spell out the argument types wherever an operation takes a reference. Deduction would
// turn const QString& into a QString passed by value, and the slot's function would then receive
// something other than the address it expects.
template <class R, class... A>
R callComSlot(void* object, int index, A... args)
{
    using Slot = R(STDMETHODCALLTYPE*)(void*, A...);
    // The object goes in as the explicit first argument, where the callee expects its this
    // pointer.
    return reinterpret_cast<Slot>(slotOf(object, index))(object, args...);
}

// The counterpart of callComSlot for operations declared without a COM convention. The two differ
// only where MEMBER_CALL expands to thiscall; using the wrong one there would pass this in the
// wrong place.
template <class R, class... A>
R callMemberSlot(void* object, int index, A... args)
{
    using Slot = R(MEMBER_CALL*)(void*, A...);
    return reinterpret_cast<Slot>(slotOf(object, index))(object, args...);
}

// --- extension objects -------------------------------------------------------------------

int attached = 0;
// Both counters are file-wide because a destroyed object can't be asked afterwards. The table loop
// sets them to zero before each row.
int destroyed = 0;

// Answers with the number of arguments it received, which shows that the argument block came
// through the slot intact. Returning 0 reports success.
int countHandler(IJSExtentionObject*, const JSCallContext*, JSApiArguments* arguments, KJSVariant* result,
                 KJSVariant*)
{
    *result = KJSVariant::fromInt(kjs::argCount(arguments));
    return 0;
}

// Answers with the text stored as the object's user data, so a correct reply also proves that the
// right object was reached.
int idGetter(IJSExtentionObject* object, const JSCallContext*, KJSVariant* result, KJSVariant*)
{
    *result = KJSVariant::fromString(kjs::userDataText(object));
    return 0;
}

// Makes destruction and attachment visible through the counters and offers one method and one
// property, enough for the get, set, call and resolve rows to have something to act on.
class KJObjSlotProbe : public KJCExtendJsObj_VaraintUserData<KJObjSlotProbe>
{
public:
    ~KJObjSlotProbe() override { ++destroyed; }
    void STDMETHODCALLTYPE onAttach() override { ++attached; }
    static KJSMemberList members()
    {
        // "id" is given a getter and no setter; the setProperty row depends on that to see the
        // refusal.
        return {kjs::method(L"count", kjs::kMethodFlags, VT_I4, &countHandler), kjs::property(L"id", &idGetter)};
    }
};

class SlotTest : public ModuleTest
{
protected:
    // A new user-data object as a call hands it out: one reference, the host's.
    IJSExtentionObject* handOutProbe()
    {
        KJSVariant result;
        EXPECT_EQ(KJObjSlotProbe::handOut(&result, QStringLiteral("probe-1")), 0);
        return objectOf(result);
    }
};

// One row of the table. The check gets the pointer by reference so that it can set it to null when
// it has destroyed the object, which is how the loop learns not to use it again.
struct ExtensionSlot
{
    int index;
    const char* operation;
    std::function<void(IJSExtentionObject*& object)> check;
};

} // namespace

TEST_F(SlotTest, ExtensionObjectOperationsSitAtTheirTableSlots)
{
    // Rows capture this by reference, so it has to outlive the table and the loop that runs it.
    const JSCallContext context = pageContext();
    const std::vector<ExtensionSlot> table = {
        {0, "QueryInterface",
         [](IJSExtentionObject*& o) {
             void* out = nullptr;
             EXPECT_EQ((callComSlot<HRESULT, REFIID, void**>(o, 0, IID_IJSExtentionObject, &out)), S_OK);
             // The query must answer with the very same address, and the reference it adds is
             // dropped again right after.
             EXPECT_EQ(out, o);
             o->Release();
         }},
        {1, "AddRef",
         [](IJSExtentionObject*& o) {
             // The host's single reference plus this one makes 2. The Release that follows brings
             // the count back to 1.
             EXPECT_EQ(callComSlot<ULONG>(o, 1), 2u);
             o->Release();
         }},
        {2, "Release",
         [](IJSExtentionObject*& o) {
             // The extra reference keeps the object alive: the slot's Release takes the count from
             // 2 to 1 instead of ending the object in the middle of the check.
             o->AddRef();
             EXPECT_EQ(callComSlot<ULONG>(o, 2), 1u);
         }},
        {3, "destroy",
         [](IJSExtentionObject*& o) {
             // destroy deletes the object outright while the host's reference is still counted, so
             // no Release may follow and the pointer is set to null.
             callComSlot<void>(o, 3);
             EXPECT_EQ(destroyed, 1);
             o = nullptr;
         }},
        {4, "getClassId",
         [](IJSExtentionObject*& o) {
             const int id = callComSlot<int>(o, 4);
             // Without this check, two calls that both answered -1 would agree and pass.
             EXPECT_NE(id, -1);
             EXPECT_EQ(id, o->getClassId());
         }},
        {5, "getProperty",
         [&context](IJSExtentionObject*& o) {
             // getProperty takes the host value before the result, while callMethod takes the
             // result before the host value. The order in each raw call has to follow its own
             // operation, or the answer lands in the wrong variant.
             KJSVariant host, result, error;
             EXPECT_EQ((callComSlot<int, const JSCallContext*, int, KJSVariant*, KJSVariant*, KJSVariant*>(
                           o, 5, &context, memberId(o, "id"), &host, &result, &error)),
                       0);
             EXPECT_EQ(result.bstrText(), "probe-1");
         }},
        {6, "setProperty",
         [&context](IJSExtentionObject*& o) {
             // The return value 1 signals failure here, and the reason arrives as text in the
             // error variant.
             KJSVariant value = KJSVariant::fromInt(1), error;
             EXPECT_EQ((callComSlot<int, const JSCallContext*, int, KJSVariant*, KJSVariant*>(
                           o, 6, &context, memberId(o, "id"), &value, &error)),
                       1); // no setters: the routing's answer for a member without one
             EXPECT_EQ(error.bstrText(), "unknown member");
         }},
        {7, "callMethod",
         [&context](IJSExtentionObject*& o) {
             // Two items go in, so countHandler has to answer with the integer 2.
             KJSVariant items[] = {KJSVariant::fromInt(1), KJSVariant::fromInt(2)};
             JSApiArguments arguments{2, items};
             KJSVariant result, host, error;
             EXPECT_EQ((callComSlot<int, const JSCallContext*, int, JSApiArguments*, KJSVariant*, KJSVariant*,
                                    KJSVariant*>(o, 7, &context, memberId(o, "count"), &arguments, &result, &host,
                                                 &error)),
                       0);
             EXPECT_EQ(result.vt(), VT_I4);
             EXPECT_EQ(result.raw().lVal, 2);
         }},
        {8, "resolveMember",
         [](IJSExtentionObject*& o) {
             // The raw slot and the test kit's lookup must agree on the id. The second check rules
             // out that they agree only because neither found the member.
             const QString key = QStringLiteral("count");
             EXPECT_EQ((callComSlot<int, const KJSVariant*, const QString&>(o, 8, nullptr, key)), memberId(o, key));
             EXPECT_NE(memberId(o, key), -1);
         }},
        {9, "getUserData",
         [](IJSExtentionObject*& o) {
             KJSVariant* userData = callComSlot<KJSVariant*>(o, 9);
             // Leaves only this lambda on failure, which is enough to keep the next line from
             // reading through null.
             ASSERT_NE(userData, nullptr);
             EXPECT_EQ(userData->bstrText(), "probe-1");
         }},
        {10, "onAttach",
         [](IJSExtentionObject*& o) {
             // A baseline is needed because the counter was zeroed before the object was handed
             // out, so an attachment made while handing it out is already included.
             const int before = attached;
             callComSlot<void>(o, 10);
             EXPECT_EQ(attached, before + 1);
         }},
        {11, "setUserData",
         [](IJSExtentionObject*& o) {
             // The object stores the address and not a copy of the value, as the comparison with
             // &other shows. It is therefore set back to null before this local goes out of scope;
             // otherwise the object would keep a dangling pointer.
             KJSVariant other = KJSVariant::fromString(QStringLiteral("other"));
             callComSlot<void, KJSVariant*>(o, 11, &other);
             EXPECT_EQ(o->getUserData(), &other);
             o->setUserData(nullptr);
         }},
        {12, "getMark",
         [](IJSExtentionObject*& o) {
             // Starts at a value other than the expected one, so a slot that writes nothing is
             // noticed. A newly handed out object carries the mark 1.
             int mark = 0;
             callComSlot<void, int*>(o, 12, &mark);
             EXPECT_EQ(mark, 1);
         }},
        {13, "setMark",
         [](IJSExtentionObject*& o) {
             // Written through the slot and read back through the ordinary call, so an error in
             // the getMark row can't hide one here.
             callComSlot<void, int>(o, 13, 6);
             int mark = 0;
             o->getMark(&mark);
             EXPECT_EQ(mark, 6);
         }},
    };
    // Each row works on an object of its own, since some rows alter or destroy it. The trace adds
    // the operation's name to a failure reported from inside a shared lambda or helper.
    for (const ExtensionSlot& slot : table) {
        SCOPED_TRACE(slot.operation);
        attached = destroyed = 0;
        IJSExtentionObject* object = handOutProbe();
        ASSERT_NE(object, nullptr);
        slot.check(object);
        // After destroy the kit's attach list is emptied before reset() runs, so that the reset
        // meets no entry for an object already deleted.
        if (!object) // destroyed, with the host's reference
            core().attaches.clear();
        core().reset();
    }
}

// --- JSON values ---------------------------------------------------------------------------

TEST(JsonValueSlots, OperationsSitAtTheirTableSlots)
{
    KJSONValue* value = new KJSONValue;
    // The slots are read through the interface pointer, since that is the table whose order is
    // being tested.
    IJSONValue* json = value;
    const QString name = QStringLiteral("n");
    // The value 7 is stored through one raw slot and then observed through others: size gives 1,
    // contains gives true and getInt gives 7 instead of its default -1.
    callComSlot<void, const QString&, qint32>(json, 11, name, 7); // setInt
    EXPECT_EQ(callComSlot<int>(json, 3), 1);                        // size
    EXPECT_TRUE((callComSlot<bool, const QString&>(json, 7, name))); // contains
    EXPECT_EQ((callComSlot<qint32, const QString&, qint32>(json, 16, name, -1)), 7); // getInt
    IJSONValue* inner = nullptr;
    // The member is a number, so the call fails and there is no inner reference to release.
    EXPECT_EQ((callComSlot<HRESULT, const QString&, IJSONValue**>(json, 19, name, &inner)), E_FAIL); // getObject
    // clear reports success with 0. Its effect is confirmed by an ordinary size() call,
    // independent of slot 3.
    EXPECT_EQ(callComSlot<int>(json, 5), 0);                        // clear
    EXPECT_EQ(json->size(), 0);
    // Gives up the one reference the object was created with.
    json->Release();
}

// --- the host's JavaScript core, called by the module ---------------------------------------

namespace {

// Answers every operation of the core's interfaces by recording its name.
class CoreProbe : public IORVJSCore, public IJSFunctionCaller, public IJSClassIdFactory,
                  public IJSEventDispatcherFactory, public IJSEventDispatcher, public IJSRegistry
{
public:
    // ran() returns a CoreProbe pointer, and the return statement converts it to the interface
    // base. With several bases that conversion can move the address, which the getRegistry row
    // compares.
    IJSFunctionCaller* getFunctionCaller() override { return ran("getFunctionCaller", this); }
    IJSClassIdFactory* getClassIdFactory() override { return ran("getClassIdFactory", this); }
    IJSEventDispatcherFactory* getEventDispatcherFactory() override { return ran("getEventDispatcherFactory", this); }
    IJSRegistry* getRegistry() override { return ran("getRegistry", this); }
    int callFunction(const JSCallContext*, const KJSVariant&, const KJSVariantList&, int) override
    {
        return ran("callFunction", 0);
    }
    int newClassId(int, int) override { return ran("newClassId", 0); }
    IJSEventDispatcher* getDispatcher(int) override { return ran("getDispatcher", this); }
    int addListener(const QString&, const JSCallContext*, const KJSVariant&, KJSVariant*) override
    {
        return ran("addListener", 0);
    }
    int removeListener(const QString&, const JSCallContext*, const KJSVariant&, KJSVariant*) override
    {
        return ran("removeListener", 0);
    }
    void dispatch(const QString&, const JSCallContext*, const KJSVariantList&) override { ran("dispatch", 0); }
    int getAllEventInfo(KJSVariant*) override { return ran("getAllEventInfo", 0); }
    int attachObject(IJSExtentionObject*, KJSVariant*, KJSVariant*, int) override { return ran("attachObject", 0); }
    int completeCall(const JSCallContext*, KJSVariant*, KJSVariant*) override { return ran("completeCall", 0); }
    void mergeMembers(JSMemberTable*, JSMemberTable*) override { ran("mergeMembers", 0); }
    int resolveMember(JSMemberTable*, const QString&) override { return ran("resolveMember", 0); }
    const JSMemberInfo* findMember(JSMemberTable*, int, int) override
    {
        return ran("findMember", static_cast<const JSMemberInfo*>(nullptr));
    }
    // The variadic part is never read, so a caller may pass nothing after the last named argument.
    int defineMember(JSMemberTable*, const wchar_t*, int, quint32, int, JSMemberHandler, int, ...) override
    {
        return ran("defineMember", 0);
    }

    // Gets one entry per operation that ran, in call order.
    QStringList operations;

private:
    // Appends the name and passes the answer through, which lets each override record itself and
    // return in a single expression.
    template <class R>
    R ran(const char* operation, R answer)
    {
        operations << QString::fromLatin1(operation);
        return answer;
    }
};

// Holds no index because each call names its own slot. The operation is both the trace label and
// the name the probe is expected to record.
struct CoreSlot
{
    const char* operation;
    std::function<void(CoreProbe&)> call;
};

} // namespace

// Each interface has its own table, so numbering restarts at 0 for each of them. A wrong index
// shows up as another operation's name in the record, for example "addListener" where
// "removeListener" is expected.
TEST(CoreSlots, OperationsSitInInterfaceOrder)
{
    const QString name = QStringLiteral("e");
    const JSCallContext context;
    const KJSVariant variant;
    const KJSVariantList list;
    // The upcasts select the part of the probe whose vtable pointer belongs to the interface.
    // Passing the probe's own address for every interface would read the wrong table for all but
    // the one at its start.
    auto core = [](CoreProbe& p) { return static_cast<IORVJSCore*>(&p); };
    auto registry = [](CoreProbe& p) { return static_cast<IJSRegistry*>(&p); };
    auto dispatcher = [](CoreProbe& p) { return static_cast<IJSEventDispatcher*>(&p); };
    const std::vector<CoreSlot> table = {
        {"getFunctionCaller", [&](CoreProbe& p) { callMemberSlot<void*>(core(p), 0); }},
        {"getClassIdFactory", [&](CoreProbe& p) { callMemberSlot<void*>(core(p), 1); }},
        {"getEventDispatcherFactory", [&](CoreProbe& p) { callMemberSlot<void*>(core(p), 2); }},
        {"getRegistry",
         [&](CoreProbe& p) { EXPECT_EQ(callMemberSlot<void*>(core(p), 3), static_cast<void*>(registry(p))); }},
        {"callFunction",
         [&](CoreProbe& p) {
             // Spelling out the types keeps the variant and the list passed by reference, as the
             // interface declares them.
             callMemberSlot<int, const JSCallContext*, const KJSVariant&, const KJSVariantList&, int>(
                 static_cast<IJSFunctionCaller*>(&p), 0, &context, variant, list, 1);
         }},
        {"newClassId",
         [&](CoreProbe& p) { callMemberSlot<int, int, int>(static_cast<IJSClassIdFactory*>(&p), 0, 0, 0); }},
        {"getDispatcher",
         [&](CoreProbe& p) { callMemberSlot<void*, int>(static_cast<IJSEventDispatcherFactory*>(&p), 0, 1); }},
        {"addListener",
         [&](CoreProbe& p) {
             callMemberSlot<int, const QString&, const JSCallContext*, const KJSVariant&, KJSVariant*>(
                 dispatcher(p), 0, name, &context, variant, nullptr);
         }},
        {"removeListener",
         [&](CoreProbe& p) {
             callMemberSlot<int, const QString&, const JSCallContext*, const KJSVariant&, KJSVariant*>(
                 dispatcher(p), 1, name, &context, variant, nullptr);
         }},
        {"dispatch",
         [&](CoreProbe& p) {
             callMemberSlot<void, const QString&, const JSCallContext*, const KJSVariantList&>(dispatcher(p), 2, name,
                                                                                              &context, list);
         }},
        {"getAllEventInfo",
         [&](CoreProbe& p) { callMemberSlot<int, KJSVariant*>(dispatcher(p), 3, nullptr); }},
        {"attachObject",
         [&](CoreProbe& p) {
             // The probe looks at none of its arguments, so null will do, and void* can stand for
             // the pointer types because they are passed the same way.
             callMemberSlot<int, void*, void*, void*, int>(registry(p), 0, nullptr, nullptr, nullptr, 0);
         }},
        {"completeCall",
         [&](CoreProbe& p) { callMemberSlot<int, void*, void*, void*>(registry(p), 1, nullptr, nullptr, nullptr); }},
        {"mergeMembers", [&](CoreProbe& p) { callMemberSlot<void, void*, void*>(registry(p), 2, nullptr, nullptr); }},
        {"resolveMember",
         [&](CoreProbe& p) { callMemberSlot<int, void*, const QString&>(registry(p), 3, nullptr, name); }},
        {"findMember",
         [&](CoreProbe& p) { callMemberSlot<void*, void*, int, int>(registry(p), 4, nullptr, 1, 0); }},
        {"defineMember",
         [&](CoreProbe& p) {
             // Variadic members take the caller's convention (cdecl) on every target.
             using Slot = int (*)(void*, JSMemberTable*, const wchar_t*, int, quint32, int, JSMemberHandler, int, ...);
             // Called through a plain function pointer rather than callMemberSlot, whose thiscall
             // would not match a variadic member on 32-bit Windows. The last 0 fills the final
             // named int, and no variadic arguments follow.
             reinterpret_cast<Slot>(slotOf(registry(p), 5))(registry(p), nullptr, L"m", 0, 0u, 0, nullptr, 0);
         }},
    };
    for (const CoreSlot& slot : table) {
        SCOPED_TRACE(slot.operation);
        // A new probe per row starts with an empty record, so the comparison below also fails if
        // an operation ran twice or a second one ran along with it.
        CoreProbe probe;
        slot.call(probe);
        EXPECT_EQ(probe.operations, QStringList{QString::fromLatin1(slot.operation)});
    }
}
