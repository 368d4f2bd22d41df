#pragma once

// Declarative member tables. A JavaScript class lists its members once, each bound to a
// member function `int Handle::name(kjs::Call&)` of the handle that does the work:
//
//   KJSMemberList KJObjExample::members()
//   {
//       using On = kjs::Bind<kjs::BySingleton<&ExampleHandle::instance>>;
//       return {
//           kjs::property(L"Request", &kjs::singletonGetter<KJObjRequest>),
//           kjs::method(L"getGuideContent", kjs::kAsyncMethodFlags, KJSHostObject,
//                       On::to<&ExampleHandle::getGuideContent>,
//                       {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()}),
//       };
//   }
//
// Objects that carry an id bind through kjs::ByUserData<&KJObjExample::handleOf> instead.
// The framework registers the members, routes calls (behind an exception barrier) and
// does the repeated work of handlers: handle lookup, "empty this" / "empty handle" /
// "empty inner"; the member reads its arguments and answers through kjs::Call (kjscall.h).

#include <initializer_list>
#include <vector>

#include <orvlite/jscore.h>

#include "kjsargs.h"
#include "kjscall.h"

struct KJSMember
{
    static constexpr int kMaxParams = 6;

    const wchar_t* name = nullptr;
    bool isProperty = false;
    quint32 flags = 0;
    qint32 resultType = VT_EMPTY;
    JSMemberHandler handler = nullptr;
    int paramCount = 0;
    JSParamSpec params[kMaxParams] = {};
};

using KJSMemberList = std::vector<KJSMember>;

namespace kjs {

// Flags words of registrations, passed to the host unchanged.
inline constexpr quint32 kPlainFlags = 0;
inline constexpr quint32 kMethodFlags = 0x40;
inline constexpr quint32 kObjectMethodFlags = 0x40000040;
inline constexpr quint32 kAsyncMethodFlags = 0x40000100;

constexpr JSParamSpec param(qint32 type, qint32 optional = JSParamOrdinary, const wchar_t* description = nullptr)
{
    return JSParamSpec{type, optional, description, 0};
}
constexpr JSParamSpec jsonParam(const wchar_t* description = nullptr, qint32 optional = JSParamOrdinary)
{
    return param(KJSHostObject, optional, description);
}
constexpr JSParamSpec textParam(const wchar_t* description = nullptr, qint32 optional = JSParamOrdinary)
{
    return param(VT_BSTR, optional, description);
}
constexpr JSParamSpec callbackParam(const wchar_t* description = nullptr, qint32 optional = JSParamOrdinary)
{
    return param(VT_VARIANT, optional, description);
}

KJSMember method(const wchar_t* name, quint32 flags, qint32 resultType, JSMethodHandler handler,
                 std::initializer_list<JSParamSpec> params = {});
KJSMember property(const wchar_t* name, JSPropertyGetter getter, quint32 flags = kPlainFlags,
                   qint32 resultType = KJSHostObject);

// A table made of parts, in order.
KJSMemberList concat(std::initializer_list<KJSMemberList> parts);

// Registers the members, in order, through the registry's defineMember.
void defineMembers(IJSRegistry* registry, JSMemberTable* table, const KJSMemberList& members);

// Lookups: how a bound member finds the handle it runs on. Each writes its refusal into
// the call and answers null; a class with its own refusals writes a lookup of the same shape.

// A process-wide handle: "empty handle" when there is none.
template <auto Instance>
struct BySingleton
{
    static auto* find(Call& call)
    {
        auto* handle = Instance();
        if (!handle)
            call.error(QStringLiteral("empty handle"));
        return handle;
    }
};

// The handle of the id the object carries as user data: "empty this" without an object,
// "empty inner" when no handle answers to the id.
template <auto HandleOf>
struct ByUserData
{
    static auto find(Call& call) -> decltype(HandleOf(QString()))
    {
        if (!call.object()) {
            call.error(QStringLiteral("empty this"));
            return nullptr;
        }
        auto* handle = HandleOf(call.userData());
        if (!handle)
            call.error(QStringLiteral("empty inner"));
        return handle;
    }
};

// "empty this" without an object, then the other lookup.
template <class Lookup>
struct WithThis
{
    static auto find(Call& call) -> decltype(Lookup::find(call))
    {
        if (!call.object()) {
            call.error(QStringLiteral("empty this"));
            return nullptr;
        }
        return Lookup::find(call);
    }
};

// The other lookup, then "empty json obj" when argument 1 is no JSON object.
template <class Lookup>
struct WithJson
{
    static auto find(Call& call) -> decltype(Lookup::find(call))
    {
        auto* handle = Lookup::find(call);
        if (handle && !call.json()) {
            call.error(QStringLiteral("empty json obj"));
            return nullptr;
        }
        return handle;
    }
};

// What a lookup finds when the member works for another object's handle as well:
// `int Handle::member(Subject*, kjs::Call&)`, e.g. the event handle for one chat session.
template <class Handle, class Subject>
struct HandleFor
{
    Handle* handle = nullptr;
    Subject* subject = nullptr;
    explicit operator bool() const { return handle && subject; }
};

template <class Handle, class Member>
int invokeMember(Handle* handle, Member member, Call& call)
{
    return (handle->*member)(call);
}
// The framework's own handlers work on an interface they do not own: `int f(Handle*, kjs::Call&)`.
template <class Handle>
int invokeMember(Handle* handle, int (*function)(Handle*, Call&), Call& call)
{
    return function(handle, call);
}
template <class Handle, class Subject, class Member>
int invokeMember(const HandleFor<Handle, Subject>& found, Member member, Call& call)
{
    return (found.handle->*member)(found.subject, call);
}

// The host-facing handler of `int Handle::member(kjs::Call&)` (or of the two other forms
// above): builds the call, finds the handle, runs the member; when the lookup refused,
// its status (1 unless it chose another).
template <class Lookup, auto Member>
int boundMember(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                KJSVariant* result, KJSVariant* error)
{
    Call call(object, context, arguments, result, error);
    const auto found = Lookup::find(call);
    return found ? invokeMember(found, Member, call) : call.refusal();
}

// The binder a member table names its handlers with:
//   using On = kjs::Bind<kjs::BySingleton<&Handle::instance>>;
//   kjs::method(L"getGuideContent", kjs::kAsyncMethodFlags, KJSHostObject, On::to<&Handle::getGuideContent>, ...)
template <class Lookup>
struct Bind
{
    template <auto Member>
    static constexpr JSMethodHandler to = &boundMember<Lookup, Member>;
};

} // namespace kjs
