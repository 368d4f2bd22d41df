/*
 * Bundles the pieces of one handler call so that handlers read arguments and write answers in one
 * place. Argument 1 is parsed as JSON on first need and shared by the JSON readers. ok and fail
 * write the result value and return the matching handler status.
 */
#include "kjscall.h"

#include <orvlite/kjsapiutil.h>

namespace kjs {

// The copied context falls back to the empty one when the host passes null.
Call::Call(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments, KJSVariant* result,
           KJSVariant* error)
    : m_object(object),
      m_contextPtr(context),
      m_context(context ? *context : JSCallContext::empty()),
      m_arguments(arguments),
      m_result(result),
      m_error(error)
{
}

bool Call::jsonArgs() const
{
    return KJSApiUtil::isJsonArgs(m_arguments, m_error);
}

// False only when arguments exist but are not valid JSON arguments; the map is then empty, not
// stale.
bool Call::optionalJsonMap(QVariantMap* map)
{
    map->clear();
    if (count() == 0)
        return true;
    if (!jsonArgs())
        return false;
    *map = jsonMap();
    return true;
}

IJSONValue* Call::json()
{
    // The flag also remembers a failed read, so a null is not retried. The Call keeps ownership of
    // the pointer.
    if (!m_jsonRead) {
        m_jsonRead = true;
        m_json = readJson(m_arguments, 0);
    }
    return m_json.get();
}

QVariantMap Call::jsonMap()
{
    return KJSApiUtil::v8JsonValueToQVariantMap(json());
}

QString Call::jsonText(const QString& name)
{
    IJSONValue* value = json();
    return value ? value->getString(name, QString()) : QString();
}

bool Call::jsonObject(const QString& name, QVariantMap* map)
{
    IJSONValue* value = json();
    IJSONValue* member = nullptr;
    if (!value || FAILED(value->getObject(name, &member)) || !member)
        return false;
    // Releases the member on every way out. A null map merely tests for presence.
    KComPtr<IJSONValue> owned(member);
    if (map)
        *map = KJSApiUtil::v8JsonValueToQVariantMap(owned.get());
    return true;
}

int Call::ok(IJSONValue* data)
{
    setSuccess(m_result, data);
    return 0;
}

int Call::ok(const QVariantMap& data)
{
    setSuccess(m_result, data);
    return 0;
}

int Call::fail(const QString& message)
{
    setFailure(m_result, message);
    return 1;
}

} // namespace kjs
