#pragma once

// The readers and writers below kjs::Call (kjscall.h), which handlers use instead; these
// serve the framework and code that holds raw arguments.

#include <QString>
#include <QVariantMap>

#include <orvlite/jscore.h>

#include "kcomptr.h"

namespace kjs {

// Argument n of a call is item n-1; these take the zero-based item index.
inline int argCount(const JSApiArguments* arguments)
{
    return arguments && arguments->items ? qMax(0, int(arguments->count)) : 0;
}
KJSVariant* argAt(JSApiArguments* arguments, int index);

// Text of an item: strings as they are, host codes none, anything else converted in
// place to VT_BSTR; no text reads as the empty string.
QString readText(JSApiArguments* arguments, int index);
// Converted in place to VT_BOOL; true when not 0. A missing item or failed conversion is false.
bool readBool(JSApiArguments* arguments, int index);
// The JSON object a value holds: a by-reference variant followed, an interface (or what
// converts to one in place) asked for IJSONValue; none when any step fails.
KComPtr<IJSONValue> jsonOf(KJSVariant& value);
// The same for an item.
KComPtr<IJSONValue> readJson(JSApiArguments* arguments, int index);
// A copy of the item as passed (empty when missing), e.g. a page callback.
KJSVariant readValue(JSApiArguments* arguments, int index);

// Clears the error value and stores the text; the handler then returns this 1.
int setError(KJSVariant* error, const QString& text);

// this, count, JSON argument 1: "empty this", "empty param", "empty json obj".
bool checkStandardArgs(IJSExtentionObject* object, JSApiArguments* arguments, KJSVariant* error);

// The text of the object's user data; none reads as the empty text.
QString userDataText(IJSExtentionObject* object);

// Result helpers around KJSApiUtil::setRetVal.
void setSuccess(KJSVariant* result, IJSONValue* data = nullptr);
void setSuccess(KJSVariant* result, const QVariantMap& data);
void setFailure(KJSVariant* result, const QString& message);

// The registry of the installed core, or null.
IJSRegistry* registry();

} // namespace kjs
