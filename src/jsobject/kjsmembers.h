#pragma once

// Declarative member tables. A JavaScript class lists its members once:
//
//   KJSMemberList KJObjExample::members()
//   {
//       return {
//           kjs::property(L"Request", &kjs::singletonGetter<KJObjRequest>),
//           kjs::method(L"getGuideContent", kjs::kAsyncMethodFlags, KJSHostObject,
//                       kjs::forwardToHandle<&ExampleHandle::instance, &ExampleHandle::getGuideContent>,
//                       {kjs::jsonParam(L"{data, source}"), kjs::callbackParam()}),
//       };
//   }
//
// and the framework registers them, routes calls and does the repeated work of handlers
// (handle lookup, "empty handle" / "empty inner", forwarding).

#include <initializer_list>
#include <vector>

#include <orvlite/jscore.h>

#include "kjsargs.h"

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

// Registers the members, in order, through the registry's defineMember.
void defineMembers(IJSRegistry* registry, JSMemberTable* table, const KJSMemberList& members);

// Handler that fetches a process-wide handle and forwards the whole call to one of its
// operations; "empty handle" when there is none.
template <auto Instance, auto Operation>
int forwardToHandle(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                    KJSVariant* result, KJSVariant* error)
{
    auto* handle = Instance();
    if (!handle)
        return setError(error, QStringLiteral("empty handle"));
    return (handle->*Operation)(object, context, arguments, result, error);
}

// Handler for objects that carry an id as user data: "empty this" without an object,
// "empty inner" when no handle answers to the id; otherwise forwards to the handle.
template <auto Lookup, auto Operation>
int forwardByUserData(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                      KJSVariant* result, KJSVariant* error)
{
    if (!object)
        return setError(error, QStringLiteral("empty this"));
    auto* handle = Lookup(userDataText(object));
    if (!handle)
        return setError(error, QStringLiteral("empty inner"));
    return (handle->*Operation)(object, context, arguments, result, error);
}

} // namespace kjs
