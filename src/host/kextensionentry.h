#pragma once

#include <orvlite/jsextension.h>

#include "tessivane_global.h"

// The module's one export: answers the registration callback and does nothing else.
extern "C" TESSIVANE_EXPORT JSExtensionRegisterFunc GetExtensionJsApiObj();

namespace tessivane {
// The registration callback, a C function like the entry: hands the root object to the
// host (created on first run, mark 3, one more reference, attachObject (root, target,
// user data, 0)). Answers 0.
extern "C" int registerExtension(KJSVariant* target, KJSVariant* userData);
} // namespace tessivane
