#pragma once

// The one way a module answer reaches a page function. Callers differ only in their rule:
// what a callback that holds no function gets, and how the answer's map is given. Every
// caller's rule is a row of kjs::delivery below.

#include <QString>
#include <QVariantMap>

#include <orvlite/jscore.h>

#include "pendingjscallback.h"

namespace kjs {

// What a callback that holds no function (VT_EMPTY, VT_NULL) gets.
enum class EmptyCallback {
    Skip,     // nothing is called; a caller with a warning of its own tests reaches() first
    HandOver, // handed to the function-call service as it is: the service decides
};

// How the answer's map is given as the data of (success, message, data).
enum class DataForm {
    Map,      // the map itself
    JsonText, // the map's JSON text, read back by the host as the page's object
};

struct Delivery
{
    EmptyCallback empty;
    DataForm form;

    // Whether the callback is called under this rule (the service aside).
    bool reaches(const PendingJsCallBack& callback) const
    {
        return empty == EmptyCallback::HandOver || !callback.jsCallBackFunc.isEmptyOrNull();
    }
};

// Each caller's rule.
namespace delivery {
// An IPC request's answers (every family, a chat session's requests, a copilot's session
// list and history report): an empty callback is logged by the request core and skipped.
constexpr Delivery requestAnswer{EmptyCallback::Skip, DataForm::Map};
// The copilot manager's message history: logged as "m_getSessMsgHistoryJsCb is empty", skipped.
constexpr Delivery historyAnswer{EmptyCallback::Skip, DataForm::Map};
// The copilot manager's notifications and a bubble trigger's answer.
constexpr Delivery copilotNotification{EmptyCallback::HandOver, DataForm::Map};
// A chat session's established and closed listeners.
constexpr Delivery chatSessionEvent{EmptyCallback::HandOver, DataForm::Map};
// AiEnergy's configuration, state and dialog answers (an entry without a function is silent).
constexpr Delivery energyAnswer{EmptyCallback::Skip, DataForm::JsonText};
// Protocol's answers: one JSON object, the argument list the handle builds.
constexpr Delivery protocolAnswer{EmptyCallback::HandOver, DataForm::Map};
} // namespace delivery

enum class Delivered {
    Called,     // handed to the function-call service
    NoFunction, // the rule skips an empty callback
    NoService,  // the installed core offers no function-call service
};

// The installed core's function-call service, or null.
IJSFunctionCaller* functionService();

// (success, message, data) with the data in the rule's form.
KJSVariantList answerArguments(bool success, const QString& message, const QVariantMap& data, const Delivery& rule);

// Calls the callback's function in its stored context with the arguments and the flag 1,
// through the service given (null: the installed core's).
Delivered deliver(const PendingJsCallBack& callback, const KJSVariantList& arguments, const Delivery& rule,
                  IJSFunctionCaller* service = nullptr);
// The same with (success, message, data) in the rule's form.
Delivered deliver(const PendingJsCallBack& callback, bool success, const QString& message, const QVariantMap& data,
                  const Delivery& rule);

} // namespace kjs
