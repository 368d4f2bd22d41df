// The module entry, the root object, the process-wide objects and the event methods,
// driven through GetExtensionJsApiObj as a host drives them.

#include <gtest/gtest.h>

#include "copilot/kcommonaihandle.h"
#include "host/kextensionentry.h"
#include "host/kjobjcommonai.h"
#include "jstestkit.h"

using namespace testkit;

namespace {

class EntryTest : public ModuleTest
{
protected:
    // Both casts are unchecked, so the root must really be a KJObjCommonAI and its dispatcher the
    // recording one. A null dispatcher stays null through the cast, which lets a caller assert on
    // the result before using it.
    RecordingDispatcher* rootDispatcher(IJSExtentionObject* root)
    {
        return static_cast<RecordingDispatcher*>(static_cast<KJObjCommonAI*>(root)->eventDispatcher());
    }
};

// The mark starts at -1 so that an object which never writes its out parameter cannot be mistaken
// for one that answers 3. The return value of getMark is not looked at.
int markOf(IJSExtentionObject* object)
{
    int mark = -1;
    object->getMark(&mark);
    return mark;
}

} // namespace

TEST_F(EntryTest, RegistrationHandsOutTheSameRootWithOneMoreReferenceEachTime)
{
    IJSExtentionObject* first = rootObject();
    ASSERT_NE(first, nullptr);
    // Taken after the first hand-over, so that reference is already in the count and the second
    // hand-over must add exactly one.
    const qint32 count = static_cast<KJObjCommonAI*>(first)->refCount();
    IJSExtentionObject* second = rootObject();
    EXPECT_EQ(first, second);
    // +1 from the callback; the recording host keeps it until reset.
    EXPECT_EQ(static_cast<KJObjCommonAI*>(first)->refCount(), count + 1);
    EXPECT_EQ(markOf(first), 3);
    // Called directly with both arguments null, the entry still has to report 0.
    EXPECT_EQ(tessivane::registerExtension(nullptr, nullptr), 0);
}

TEST_F(EntryTest, AHandOverThatThrowsIsAnsweredWithoutTheReference)
{
    IJSExtentionObject* root = rootObject();
    ASSERT_NE(root, nullptr);
    // The baseline is read while the root is already held. The failing hand-over below must leave
    // this number unchanged, so a reference added for the callback has to be given back when
    // attaching throws.
    const qint32 count = static_cast<KJObjCommonAI*>(root)->refCount();
    core().throwOnAttach = true;
    // Starting from -1 shows that the 1 expected below was really returned. The exception itself
    // must end inside the entry and never reach the host.
    int status = -1;
    EXPECT_NO_THROW(status = tessivane::registerExtension(nullptr, nullptr));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(static_cast<KJObjCommonAI*>(root)->refCount(), count);
}

TEST_F(EntryTest, RootMembersAreRegisteredInOrderFollowedByTheEventMethods)
{
    IJSExtentionObject* root = rootObject();
    // The order of this list is the contract: ids count from 1 in registration order, so
    // "CopilotIpcClient" is 1, "Protocol" is 4 and "addEventListener" is 5. Putting a new member
    // in the middle would shift the id of each one behind it.
    const QStringList expected = {"CopilotIpcClient", "createCopilot", "AiEnergy", "Protocol",
                                  "addEventListener", "removeEventListener", "dispatchEvent", "getAllEventInfo"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(memberId(root, expected.at(i)), i + 1) << expected.at(i).toStdString();

    // The table counts from 0 while ids count from 1, so at(1) is createCopilot, at(5)
    // removeEventListener, at(6) dispatchEvent and at(7) getAllEventInfo. The size is asserted
    // first because the fixed indexes below depend on it.
    const QVector<JSMemberInfo>& members = KJObjCommonAI::memberTable()->members();
    ASSERT_EQ(members.size(), expected.size());
    EXPECT_TRUE(members.at(0).isProperty);
    EXPECT_EQ(members.at(0).resultType, 0x8003);
    EXPECT_EQ(members.at(1).flags, 0x40u);
    EXPECT_EQ(members.at(1).resultType, VT_UNKNOWN);
    ASSERT_EQ(members.at(1).params.size(), 1);
    EXPECT_EQ(members.at(1).params.at(0).type, 0x8003);
    EXPECT_EQ(members.at(6).params.size(), 3);
    EXPECT_EQ(members.at(6).params.at(1).type, VT_BOOL);
    EXPECT_EQ(members.at(6).params.at(1).optional, 1);
    EXPECT_EQ(members.at(6).params.at(2).optional, 2);
    EXPECT_EQ(members.at(5).params.at(1).optional, 1);
    EXPECT_EQ(members.at(7).resultType, VT_SAFEARRAY);
}

TEST_F(EntryTest, PropertiesHandOutTheSameProcessObjectsWithMarkThree)
{
    IJSExtentionObject* root = rootObject();
    for (const char* name : {"CopilotIpcClient", "AiEnergy", "Protocol"}) {
        // Each property is read twice, and the two results are compared by pointer: a getter that
        // built a new object per read would fail here even if the objects behaved alike.
        CallResult a = get(root, name);
        CallResult b = get(root, name);
        EXPECT_EQ(a.status, 0) << name;
        IJSExtentionObject* object = objectOf(a.result);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object, objectOf(b.result)) << name;
        EXPECT_EQ(markOf(object), 3) << name;
    }
    // Guards against two properties being answered with one shared object, which the comparison of
    // a property with itself cannot notice.
    EXPECT_NE(objectOf(get(root, "AiEnergy").result), objectOf(get(root, "Protocol").result));
}

TEST_F(EntryTest, AttachHookHandsTheDispatcherToTheHandleOnlyOnce)
{
    IJSExtentionObject* root = rootObject(); // the recording host runs the hook on attach
    KCommonAIHandle* handle = KCommonAIHandle::instance();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->eventDispatcher(), static_cast<KJObjCommonAI*>(root)->eventDispatcher());
    EXPECT_NE(handle->eventDispatcher(), nullptr);
    // Kept so that the handle can be given its dispatcher back after the test has cleared it.
    IJSEventDispatcher* handed = handle->eventDispatcher();
    handle->setEventDispatcher(nullptr);
    // A second attach on the same root finds the handle without a dispatcher and must leave it so:
    // the hand-over happens once per root, not whenever the handle is empty.
    root->onAttach();
    EXPECT_EQ(handle->eventDispatcher(), nullptr);
    // The handle is process-wide: later tests (and repeated runs) expect the root's dispatcher.
    handle->setEventDispatcher(handed);
}

TEST_F(EntryTest, EventListenersGoToTheClassDispatcher)
{
    IJSExtentionObject* root = rootObject();
    RecordingDispatcher* dispatcher = rootDispatcher(root);
    ASSERT_NE(dispatcher, nullptr);

    // The event name is passed as a number to show that it is converted to text, and the page
    // context has to arrive with the call.
    CallResult added = call(root, "addEventListener", {KJSVariant::fromInt(12), function(4)}, pageContext(5, 50));
    EXPECT_EQ(added.status, 0);
    CallResult removed = call(root, "removeEventListener", {text("evt")});
    EXPECT_EQ(removed.status, 0);
    // Nothing clears the record beforehand, so it must start empty for the count of two and the
    // indexes below to hold.
    ASSERT_EQ(dispatcher->events.size(), 2u);
    EXPECT_EQ(dispatcher->events[0].operation, "add");
    EXPECT_EQ(dispatcher->events[0].name, "12"); // a number reads as its text
    EXPECT_EQ(dispatcher->events[0].context.id, 5);
    EXPECT_EQ(functionId(dispatcher->events[0].arguments.at(0)), 4);
    EXPECT_EQ(dispatcher->events[1].operation, "remove");
    EXPECT_EQ(dispatcher->events[1].arguments.at(0).vt(), VT_EMPTY); // passed even when omitted

    // The status of the dispatcher becomes the status of the script call. It is put back to 0
    // afterwards so that later calls succeed again.
    dispatcher->addStatus = 1;
    EXPECT_EQ(call(root, "addEventListener", {text("e"), function(1)}).status, 1);
    dispatcher->addStatus = 0;

    CallResult info = call(root, "getAllEventInfo");
    EXPECT_EQ(info.status, 7); // the dispatcher's answer
    EXPECT_EQ(info.result.raw().lVal, 3);
}

TEST_F(EntryTest, DispatchEventChoosesItsContext)
{
    IJSExtentionObject* root = rootObject();
    RecordingDispatcher* dispatcher = rootDispatcher(root);
    const JSCallContext caller = pageContext(8, 80);
    struct Case
    {
        const char* name;
        KJSVariantList arguments;
        // True expects the ids of the calling page, 8 and 80; false expects the empty context,
        // whose ids are both -1.
        bool callerContext;
        // Counts only what follows the name and the flag: the call with "e", true, "a" and 2 has
        // four arguments and forwards two. With the name alone the flag is missing, which counts
        // as true and forwards nothing.
        int forwarded;
    } cases[] = {
        {"name only", {text("e")}, true, 0},
        {"true and two values", {text("e"), KJSVariant::fromBool(true), text("a"), KJSVariant::fromInt(2)}, true, 2},
        {"false and one value", {text("e"), KJSVariant::fromBool(false), text("x")}, false, 1},
        {"zero counts as false", {text("e"), KJSVariant::fromInt(0)}, false, 0},
        {"empty text counts as false", {text("e"), text("")}, false, 0},
        {"one counts as true", {text("e"), KJSVariant::fromInt(1), text("y")}, true, 1},
    };
    for (Case& c : cases) {
        // The dispatcher is the same for all cases, so without this the size check would fail from
        // the second case on.
        dispatcher->events.clear();
        CallResult r = call(root, "dispatchEvent", c.arguments, caller);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_TRUE(r.untouched()) << c.name;
        ASSERT_EQ(dispatcher->events.size(), 1u) << c.name;
        const RecordedEvent& e = dispatcher->events.back();
        EXPECT_EQ(e.name, "e") << c.name;
        EXPECT_EQ(e.context.id, c.callerContext ? 8 : -1) << c.name;
        EXPECT_EQ(e.context.id64, c.callerContext ? 80 : -1) << c.name;
        EXPECT_EQ(e.arguments.size(), c.forwarded) << c.name;
    }
    dispatcher->events.clear();
    // The table checks only how many values are forwarded; this call checks that they keep their
    // order and content, with "a" first and 2 second.
    call(root, "dispatchEvent", {text("e"), KJSVariant::fromBool(true), text("a"), KJSVariant::fromInt(2)}, caller);
    EXPECT_EQ(dispatcher->events.back().arguments.at(0).bstrText(), "a");
    EXPECT_EQ(dispatcher->events.back().arguments.at(1).raw().lVal, 2);
}

TEST_F(EntryTest, NativeDispatchUsesTheEmptyContext)
{
    IJSExtentionObject* root = rootObject();
    RecordingDispatcher* dispatcher = rootDispatcher(root);
    dispatcher->events.clear();
    // Native code has no calling page, and its list holds only the values to forward: there is no
    // flag to strip, so the single value arrives as the single argument.
    static_cast<KJObjCommonAI*>(root)->dispatchNative("native", {text("v")});
    ASSERT_EQ(dispatcher->events.size(), 1u);
    EXPECT_EQ(dispatcher->events[0].context.id, -1);
    EXPECT_EQ(dispatcher->events[0].arguments.size(), 1);
    kjs::dispatchNative(nullptr, "nothing", {}); // no dispatcher: nothing happens
}
