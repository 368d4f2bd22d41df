#pragma once
// The one place for what compilers spell differently. Everything else in the host core and
// the module is standard C++17 (GCC and clang build it with -Wall -Wextra -pedantic-errors):
// a construct of one compiler goes here, behind a macro or a function, never into the code.

#include <cstdlib>
#include <string>
#include <typeinfo>

#if defined(__GNUC__)
#  include <cxxabi.h>
#endif

// Marks a symbol a shared library exports, and (where that differs) one it imports.
#if defined(_WIN32)
#  define ORVLITE_DECL_EXPORT __declspec(dllexport)
#  define ORVLITE_DECL_IMPORT __declspec(dllimport)
#else
#  define ORVLITE_DECL_EXPORT __attribute__((visibility("default")))
#  define ORVLITE_DECL_IMPORT __attribute__((visibility("default")))
#endif

namespace orvlite {

// The name of a type as the source writes it, with its namespaces ("ns::KJObjX<int>"):
// GCC's and clang's typeid names are mangled, MSVC's read "class ns::KJObjX<int>".
inline std::string sourceTypeName(const std::type_info& type)
{
    std::string name = type.name();
#if defined(__GNUC__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status == 0 && demangled)
        name = demangled;
    std::free(demangled);
#else
    for (const char* prefix : {"class ", "struct "}) {
        const std::string p(prefix);
        if (name.compare(0, p.size(), p) == 0) {
            name.erase(0, p.size());
            break;
        }
    }
#endif
    return name;
}

} // namespace orvlite
