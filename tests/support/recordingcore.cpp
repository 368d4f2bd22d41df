/*
 * Plays the host's JavaScript core for the tests and keeps a record of what the module asks of it.
 * Calls, attaches and completed results land in the core's own fields, while listener and dispatch
 * traffic lands in one dispatcher per class id. The test fixture calls reset() on teardown, so
 * each test starts with empty records.
 */
#include "recordingcore.h"

#include <stdexcept>

int RecordingDispatcher::addListener(const QString& eventName, const JSCallContext* context,
                                     const KJSVariant& listener, KJSVariant*)
{
    // Recorded before the status is returned, so an add that is made to fail through addStatus
    // still shows up; a null context is stored as a default one.
    events.push_back({QStringLiteral("add"), eventName, context ? *context : JSCallContext(), {listener}});
    return addStatus;
}

int RecordingDispatcher::removeListener(const QString& eventName, const JSCallContext* context,
                                        const KJSVariant& listener, KJSVariant*)
{
    events.push_back({QStringLiteral("remove"), eventName, context ? *context : JSCallContext(), {listener}});
    return 0;
}

void RecordingDispatcher::dispatch(const QString& eventName, const JSCallContext* context,
                                   const KJSVariantList& arguments)
{
    events.push_back({QStringLiteral("dispatch"), eventName, context ? *context : JSCallContext(), arguments});
}

int RecordingDispatcher::getAllEventInfo(KJSVariant* result)
{
    // Counts add, remove and dispatch records alike: one add and one dispatch give 2.
    if (result)
        *result = KJSVariant::fromInt(int(events.size()));
    return 7;
}

RecordingCore::RecordingCore() = default;

RecordingCore::~RecordingCore()
{
    reset();
}

int RecordingCore::callFunction(const JSCallContext* context, const KJSVariant& function,
                                const KJSVariantList& arguments, int flag)
{
    calls.push_back({context ? *context : JSCallContext(), function, arguments, flag});
    return 0;
}

int RecordingCore::newClassId(int, int)
{
    ++classIdRequests;
    return m_nextClassId++;
}

IJSEventDispatcher* RecordingCore::getDispatcher(int classId)
{
    auto& slot = dispatchers[classId];
    // Made on the first request for an id; the map owns it by pointer, so its address stays valid
    // as more ids are added.
    if (!slot)
        slot = std::make_unique<RecordingDispatcher>();
    return slot.get();
}

int RecordingCore::attachObject(IJSExtentionObject* object, KJSVariant* target, KJSVariant* userData, int flags)
{
    if (throwOnAttach)
        throw std::runtime_error("attach failed");
    if (!object)
        return 1;
    // The user data goes in before the hook runs, so onAttach can already use it.
    object->setUserData(userData);
    object->onAttach();
    attaches.push_back({object, userData, flags});
    if (target)
        *target = KJSVariant::fromUnknown(object);
    return 0;
}

int RecordingCore::completeCall(const JSCallContext*, KJSVariant* result, KJSVariant*)
{
    ++completeCalls;
    lastCompletedHadResult = result != nullptr;
    // Objects are not kept: a copy would hold a reference the tests do not expect.
    const bool object = result && (result->vt() == VT_UNKNOWN || result->vt() == VT_DISPATCH);
    lastCompletedResult = result && !object ? *result : KJSVariant();
    return 0;
}

void RecordingCore::reset()
{
    // Handed-over references go back the way a host would drop its wrappers.
    std::vector<RecordedAttach> handed;
    // The list is emptied before anything is released, so an attach made during a Release cannot
    // disturb the loop.
    handed.swap(attaches);
    for (const RecordedAttach& a : handed)
        a.object->Release();
    calls.clear();
    completeCalls = 0;
    lastCompletedResult.clear();
    lastCompletedHadResult = false;
    offerFunctionCaller = true;
    throwOnAttach = false;
    // Only the records go; the dispatchers themselves stay, because event objects still point to
    // them.
    for (auto& d : dispatchers)
        d.second->events.clear();
}

RecordingCore& testCore()
{
    // Lives until exit: event objects keep the dispatchers it made.
    static RecordingCore* core = new RecordingCore;
    return *core;
}
