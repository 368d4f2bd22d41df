#pragma once

// The members of an IPC family, made from its rows (kipcmethodtable.h): each row's page
// method, bound to the handle's request with that row.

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

template <class Lookup, class Handle, const auto& Rows, std::size_t First, std::size_t... I>
KJSMemberList members(std::index_sequence<I...>)
{
    return {kjs::method(kName<Rows, First + I>.data(), kjs::kAsyncMethodFlags, KJSHostObject,
                        kjs::Bind<Lookup>::template to<&requestRow<Handle, Rows, First + I>>,
                        {kjs::jsonParam(argumentOf(Rows[First + I])), kjs::callbackParam()})...};
}

} // namespace detail

// The members of Rows[First, First + Count), in order, found through Lookup.
template <class Lookup, class Handle, const auto& Rows, std::size_t First = 0,
          std::size_t Count = std::size(Rows) - First>
KJSMemberList rows()
{
    return detail::members<Lookup, Handle, Rows, First>(std::make_index_sequence<Count>{});
}

} // namespace ipcmembers
