/*
 * On Windows, defining ORVLITE_BUILD exports ORVLITE_API symbols; otherwise they are imported.
 */
#pragma once

#if defined(_WIN32)
#  if defined(ORVLITE_BUILD)
#    define ORVLITE_API __declspec(dllexport)
#  else
#    define ORVLITE_API __declspec(dllimport)
#  endif
#else
#  define ORVLITE_API __attribute__((visibility("default")))
#endif
