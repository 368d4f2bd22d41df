/*
 * Switches ORVLITE_API to export where ORVLITE_BUILD is defined, import elsewhere.
 */
#pragma once

#include "kcompiler.h"

#if defined(ORVLITE_BUILD)
#  define ORVLITE_API ORVLITE_DECL_EXPORT
#else
#  define ORVLITE_API ORVLITE_DECL_IMPORT
#endif
