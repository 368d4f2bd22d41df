/*
 * Connects the host's member calls to the handlers of the extension classes. Resolving a name
 * fills the class's member table on first use and yields a member id; route then takes that id,
 * finds the handler and runs it behind a barrier for exceptions. An id is therefore only useful
 * after resolveIn has filled the table. The rest serves events, whose four methods share one way
 * of finding the dispatcher, and the handing out of objects that live as long as the process.
 */
#include "kjcextendjsobj.h"

#include <exception>

namespace {

// A handler must never let an exception reach the host.
template <class Call>
int guarded(KJSVariant* error, Call call)
{
    // The handler's own status passes through unchanged; an exception becomes error text and
    // status 1, even when the error pointer is null.
    try {
        return call();
    } catch (const std::exception& e) {
        return kjs::setError(error, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return kjs::setError(error, QStringLiteral("internal error"));
    }
}

IJSEventDispatcher* dispatcherOf(IJSExtentionObject* object)
{
    // The host passes only the interface, so the cast checks that the object is built on this
    // framework. A null or foreign object gives null, as does a class without events.
    auto* base = dynamic_cast<KJCExtentionObjBase*>(object);
    return base ? base->eventDispatcher() : nullptr;
}

// The object's event dispatcher: "empty dispatcher" without one, or (not Required) a
// quiet status 0.
template <bool Required>
struct EventDispatcher
{
    // A null answer comes with the call's outcome already recorded, so the caller has nothing more
    // to report.
    static IJSEventDispatcher* find(kjs::Call& call)
    {
        IJSEventDispatcher* dispatcher = dispatcherOf(call.object());
        if (!dispatcher) {
            if (Required)
                call.error(QStringLiteral("empty dispatcher"));
            else
                call.refuse(0);
        }
        return dispatcher;
    }
};

int addEventListener(IJSEventDispatcher* dispatcher, kjs::Call& call)
{
    return dispatcher->addListener(call.text(0), call.context(), call.callback(1), call.errorValue());
}

// The member table marks the callback as optional here, so calls naming only the event also reach
// the dispatcher.
int removeEventListener(IJSEventDispatcher* dispatcher, kjs::Call& call)
{
    return dispatcher->removeListener(call.text(0), call.context(), call.callback(1), call.errorValue());
}

int dispatchEvent(IJSEventDispatcher* dispatcher, kjs::Call& call)
{
    const QString name = call.text(0);
    // Has to live until dispatch returns, because chosen may point to it.
    const JSCallContext emptyContext = JSCallContext::empty();
    const JSCallContext* chosen = &emptyContext;
    // Only an explicit false selects the empty context. A call with just "saved" dispatches in the
    // caller's context with no arguments; ("saved", false, 5) dispatches in the empty context with
    // the list [5].
    if (call.count() < 2 || call.boolean(1))
        chosen = call.context();
    KJSVariantList list;
    for (int i = 2; i < call.count(); ++i)
        list.append(call.arguments()->items[i]);
    dispatcher->dispatch(name, chosen, list);
    return 0;
}

int getAllEventInfo(IJSEventDispatcher* dispatcher, kjs::Call& call)
{
    return dispatcher->getAllEventInfo(call.result());
}

} // namespace

int KJCExtentionObjBase::classIdOf(std::atomic<int>& classId)
{
    // -1 stands for "no id yet". Without a core or factory it is returned but nothing is stored,
    // so a later call tries again.
    int id = classId.load();
    if (id != -1)
        return id;
    IORVJSCore* core = orvlite::GetORVJSCore();
    IJSClassIdFactory* factory = core ? core->getClassIdFactory() : nullptr;
    if (!factory)
        return -1;
    // Example: two threads both read -1 and draw 7 and 8. The first stores 7; the second's
    // exchange fails and loads 7 into id, so both return 7 and 8 stays unused.
    const int fresh = factory->newClassId(0, 0);
    // Two first uses racing keep the first id.
    return classId.compare_exchange_strong(id, fresh) ? fresh : id;
}

int KJCExtentionObjBase::resolveIn(JSMemberTable* table, BuildMembers build, const QString& key)
{
    IJSRegistry* registry = kjs::registry();
    if (!registry || !table)
        return -1;
    // An empty table means it has not been built. The members are collected in a separate table
    // and merged in one call, so the shared table never holds a list that build has only half
    // written.
    if (table->count() == 0) {
        JSMemberTable fresh;
        build(registry, &fresh);
        registry->mergeMembers(&fresh, table);
    }
    return registry->resolveMember(table, key);
}

int KJCExtentionObjBase::route(JSMemberTable* table, JSMemberKind kind, const JSCallContext* context, int memberId,
                               JSApiArguments* arguments, KJSVariant* value, KJSVariant* result,
                               KJSVariant* hostValue, KJSVariant* error)
{
    IJSRegistry* registry = kjs::registry();
    // The kind is part of the lookup, so an id is matched only for the sort of access it was
    // registered for.
    const JSMemberInfo* member = registry ? registry->findMember(table, memberId, kind) : nullptr;
    if (!member || !member->handler)
        return kjs::setError(error, QStringLiteral("unknown member"));
    int status = 1;
    switch (kind) {
    case JSMemberCall: {
        // Handlers are given an empty argument list instead of a null pointer.
        JSApiArguments none;
        JSApiArguments* args = arguments ? arguments : &none;
        // The table stores handlers without their type and the kind decides the cast. A handler
        // registered under the wrong kind would be called with the wrong signature.
        auto handler = reinterpret_cast<JSMethodHandler>(member->handler);
        status = guarded(error, [&] { return handler(this, context, args, result, error); });
        break;
    }
    case JSMemberGet: {
        auto getter = reinterpret_cast<JSPropertyGetter>(member->handler);
        status = guarded(error, [&] { return getter(this, context, result, error); });
        break;
    }
    case JSMemberSet: {
        auto setter = reinterpret_cast<JSPropertySetter>(member->handler);
        // A set produces no result value, so it returns before completeCall.
        return guarded(error, [&] { return setter(this, context, value, error); });
    }
    }
    // Reached after failed handlers too, since guarded turns their exceptions into a status.
    registry->completeCall(context, result, hostValue);
    return status;
}

namespace kjs {

// dispatchEvent is bound with the quiet lookup, so firing an event on an object without a
// dispatcher gives status 0; the other three report "empty dispatcher".
KJSMemberList eventMembers()
{
    using On = Bind<EventDispatcher<true>>;
    return {
        method(L"addEventListener", kPlainFlags, VT_EMPTY, On::to<&addEventListener>,
               {textParam(L"eventName"), callbackParam(L"callback")}),
        method(L"removeEventListener", kPlainFlags, VT_EMPTY, On::to<&removeEventListener>,
               {textParam(L"eventName"), callbackParam(L"callback", JSParamOptional)}),
        method(L"dispatchEvent", kPlainFlags, VT_EMPTY, Bind<EventDispatcher<false>>::to<&dispatchEvent>,
               {textParam(L"eventName"), param(VT_BOOL, JSParamOptional, L"isInsidePlugin"),
                param(VT_VARIANT, JSParamRest)}),
        method(L"getAllEventInfo", kPlainFlags, VT_SAFEARRAY, On::to<&getAllEventInfo>),
    };
}

// Without a dispatcher the event is dropped and the caller is not told.
void dispatchNative(IJSEventDispatcher* dispatcher, const QString& eventName, const KJSVariantList& arguments)
{
    if (!dispatcher)
        return;
    const JSCallContext emptyContext = JSCallContext::empty();
    dispatcher->dispatch(eventName, &emptyContext, arguments);
}

int handOutSingleton(KJCExtentionObjBase* object, KJSVariant* result)
{
    IJSRegistry* registry = kjs::registry();
    if (!object || !registry)
        return 1;
    object->setMark(3);
    // This reference is for the host. Without it the host's Release could bring the count to 0,
    // and destroy() would then delete an object that processObject placed in static storage.
    object->AddRef();
    return registry->attachObject(object, result, nullptr, 0);
}

} // namespace kjs
