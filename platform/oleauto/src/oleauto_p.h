// Helpers shared by the library's sources; not exported.
#pragma once

#include <oleauto/oleauto.h>

#include <cstddef>

#if defined(__GNUC__)
#define OLEAUTO_INTERNAL __attribute__((visibility("hidden")))
#else
#define OLEAUTO_INTERNAL
#endif

namespace oleauto_detail {

// Whether a VARIANT may carry this type (the scalar, string, interface and array
// types, with or without VT_BYREF).
OLEAUTO_INTERNAL bool isValidVariantType(VARTYPE vt);

// Storage size of a plain scalar type, 0 for anything else.
OLEAUTO_INTERNAL size_t scalarSize(VARTYPE base);

// Follows VT_BYREF (through VT_BYREF|VT_VARIANT chains) to the value and writes a
// borrowed, non-reference view of it. E_POINTER for a null reference.
OLEAUTO_INTERNAL HRESULT resolveByRef(const VARIANT* src, VARIANT* view);

} // namespace oleauto_detail
