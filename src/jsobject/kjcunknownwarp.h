#pragma once

#include <oleauto/kcomobject.h>

// The module's COM-style objects keep identity and reference count in the platform's one
// COM base: one atomic count, deletion at 0, QueryInterface answering IUnknown and what
// the class's answers() accepts.
template <class I>
using KJCUnknownWarp = oleauto::KComObject<I>;
