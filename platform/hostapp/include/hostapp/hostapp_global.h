/*
 * Switches shared-library symbols between export and import on Windows.
 */
#pragma once

#if defined(_WIN32)
#  if defined(HOSTAPP_BUILD)
#    define HOSTAPP_API __declspec(dllexport)
#  else
#    define HOSTAPP_API __declspec(dllimport)
#  endif
#else
/* Overrides -fvisibility=hidden. */
#  define HOSTAPP_API __attribute__((visibility("default")))
#endif
