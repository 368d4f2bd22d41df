#pragma once

// One call of a member, as every handler of the module sees it.
//
//   int ExampleHandle::getGuideContent(kjs::Call& call)
//   {
//       const QString source = call.jsonMap().value(QStringLiteral("source")).toString();
//       if (source.isEmpty())
//           return call.fail(QStringLiteral("source is empty"));   // {success: false, message}
//       m_waiting.insert(id, call.pendingCallback(1));               // argument 2, with its page
//       return call.ok({{QStringLiteral("task_id"), id}});           // {success: true, data}
//   }
//
// The binder in kjsmembers.h makes the host-facing handler: it builds the call, finds
// the handle and calls the member. Arguments are read through the typed readers, the
// JSON object of argument 1 once per call.

#include <QString>
#include <QVariantMap>

#include <orvlite/jscore.h>

#include "kcomptr.h"
#include "kjsargs.h"
#include "pendingjscallback.h"

namespace kjs {

class Call
{
public:
    Call(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments, KJSVariant* result,
         KJSVariant* error);

    IJSExtentionObject* object() const { return m_object; }
    // As the host passed it (a valid context; the module's own tests may pass none).
    const JSCallContext* context() const { return m_contextPtr; }
    JSApiArguments* arguments() const { return m_arguments; }
    KJSVariant* result() const { return m_result; }
    KJSVariant* errorValue() const { return m_error; }

    int count() const { return argCount(m_arguments); }
    // At least one item, argument 1 a JSON object: else "empty param" / "empty json obj".
    bool jsonArgs() const;
    // The text of the object's user data (an id or key); empty without one.
    QString userData() const { return userDataText(m_object); }

    // Without arguments an empty map; otherwise argument 1 must be a JSON object (else
    // jsonArgs' refusal and false), read into the map.
    bool optionalJsonMap(QVariantMap* map);

    // Argument 1 as a JSON object, or null; read on first use.
    IJSONValue* json();
    // The same as a map; empty without one.
    QVariantMap jsonMap();
    // A text member of the JSON object; empty when it is absent or there is no object.
    QString jsonText(const QString& name);
    // An object member of the JSON object as a map; false when absent.
    bool jsonObject(const QString& name, QVariantMap* map);

    // Item i (zero-based) as text or boolean, see readText / readBool.
    QString text(int index) { return readText(m_arguments, index); }
    bool boolean(int index) { return readBool(m_arguments, index); }
    // Item i as passed, e.g. a page function.
    KJSVariant callback(int index) const { return readValue(m_arguments, index); }
    // Item i as a callback waiting for an answer in this call's page.
    PendingJsCallBack pendingCallback(int index) const { return PendingJsCallBack{m_context, callback(index)}; }

    // {success: true, data}; status 0.
    int ok(IJSONValue* data = nullptr);
    int ok(const QVariantMap& data);
    // {success: false, message}; status 1.
    int fail(const QString& message);
    // The call throws the text in the page; status 1, the result untouched.
    int error(const QString& text) { return setError(m_error, text); }
    // A lookup's refusal with its own status and no text (the binder answers it).
    int refuse(int status) { return m_refusal = status; }
    int refusal() const { return m_refusal; }

private:
    IJSExtentionObject* m_object;
    const JSCallContext* m_contextPtr;
    JSCallContext m_context; // what a waiting callback keeps: the empty context without one
    JSApiArguments* m_arguments;
    KJSVariant* m_result;
    KJSVariant* m_error;
    int m_refusal = 1;
    bool m_jsonRead = false;
    KComPtr<IJSONValue> m_json;
};

} // namespace kjs
