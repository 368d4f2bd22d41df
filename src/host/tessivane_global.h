/*
 * Gives the module's entry point its export mark through orvlite's macro.
 */
#pragma once

#include <orvlite/kcompiler.h>

#define TESSIVANE_EXPORT ORVLITE_DECL_EXPORT
