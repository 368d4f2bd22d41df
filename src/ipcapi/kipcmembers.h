#pragma once

// The members of an IPC family, made from its rows (kipcmethodtable.h): each row's page
// method, bound to the handle's named operation of that row (named), or, for rows no
// operation names, to the handle's request with the row (rows).

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "ipcapi/kipcmethodtable.h"
#include "jsobject/kjsmembers.h"

namespace ipcmembers {

namespace detail {

constexpr std::size_t length(const char* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

template <std::size_t N>
constexpr std::array<wchar_t, N + 1> widen(const char* text)
{
    std::array<wchar_t, N + 1> wide{};
    for (std::size_t i = 0; i < N; ++i)
        wide[i] = wchar_t(text[i]);
    return wide;
}

// A row's page method as the member's wide name, kept for the process.
template <const auto& Rows, std::size_t I>
inline constexpr auto kName = widen<length(Rows[I].method)>(Rows[I].method);

template <class Handle, const auto& Rows, std::size_t I>
int requestRow(Handle* handle, kjs::Call& call)
{
    return handle->request(Rows[I], call);
}

// A named request takes ({data, source}, callback); the generic call, under both its
// names, the action too.
constexpr const wchar_t* argumentOf(const ipcmethods::Row& row)
{
    if (row.ipcMethod)
        return L"{data, source}";
    return ipcmethods::detail::same(row.method, "ipcAsyncCall") ? L"{callMethod, action, data, source}"
                                                                 : L"{action, data, source}";
}

// The handle's operation a row's member runs: the page method's own; the generic call's
// under both its names.
constexpr const char* operationOf(const ipcmethods::Row& row)
{
    return row.ipcMethod ? row.method : "copilotIpcAsyncCall";
}

template <const auto& Rows, const auto& Operations>
constexpr bool sameNames()
{
    for (std::size_t i = 0; i < std::size(Rows); ++i) {
        if (!ipcmethods::detail::same(Operations[i].name, operationOf(Rows[i])))
            return false;
    }
    return true;
}

template <class Lookup, const auto& Rows, std::size_t First, auto... Handlers, std::size_t... I>
KJSMemberList members(std::index_sequence<I...>)
{
    return {kjs::method(kName<Rows, First + I>.data(), kjs::kAsyncMethodFlags, KJSHostObject,
                        kjs::Bind<Lookup>::template to<Handlers>,
                        {kjs::jsonParam(argumentOf(Rows[First + I])), kjs::callbackParam()})...};
}

template <class Lookup, class Handle, const auto& Rows, std::size_t First, std::size_t... I>
KJSMemberList generic(std::index_sequence<I...> order)
{
    return members<Lookup, Rows, First, &requestRow<Handle, Rows, First + I>...>(order);
}

template <class Lookup, const auto& Rows, const auto& Operations, std::size_t First, std::size_t... I>
KJSMemberList named(std::index_sequence<I...> order)
{
    static_assert(std::size(Operations) == std::size(Rows), "one operation per row");
    static_assert(sameNames<Rows, Operations>(), "each row's operation under the row's page method");
    return members<Lookup, Rows, First, Operations[First + I].run...>(order);
}

} // namespace detail

// A handle's named operation, for named() below.
template <class Handle>
struct Operation
{
    const char* name;
    int (Handle::*run)(kjs::Call&);
};

// The members of Rows[First, First + Count), in order, found through Lookup, each running
// Handle::request with its row.
template <class Lookup, class Handle, const auto& Rows, std::size_t First = 0,
          std::size_t Count = std::size(Rows) - First>
KJSMemberList rows()
{
    return detail::generic<Lookup, Handle, Rows, First>(std::make_index_sequence<Count>{});
}

// The same, each member running the handle's operation of its row: Operations lists them
// in the rows' order, under their names (checked against the rows at compile time).
template <class Lookup, const auto& Rows, const auto& Operations, std::size_t First = 0,
          std::size_t Count = std::size(Rows) - First>
KJSMemberList named()
{
    return detail::named<Lookup, Rows, Operations, First>(std::make_index_sequence<Count>{});
}

} // namespace ipcmembers
