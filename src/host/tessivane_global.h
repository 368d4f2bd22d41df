/*
 * Marks a symbol as visible outside the module's shared library.
 */
#pragma once

#if defined(_WIN32)
#  define TESSIVANE_EXPORT __declspec(dllexport)
#else
#  define TESSIVANE_EXPORT __attribute__((visibility("default")))
#endif
