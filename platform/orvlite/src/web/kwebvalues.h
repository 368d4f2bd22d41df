#pragma once

// Values between the module and a web page, as JSON on the wire:
//   null, booleans, finite numbers, texts   themselves
//   [v, ...]                                an array
//   {"u": 0}                                undefined
//   {"x": "NaN" | "Infinity" | "-Infinity" | "-0"}   the numbers JSON has no text for
//   {"o": [name, v, name, v, ...]}          a plain object, its names in order
//   {"h": handle, "c": class, ...}          a module object (its class's members and name
//                                           the first time the document meets the class)
//   {"f": id}                               a page function ({"f": id, "k": key} from the page)
//   {"t": milliseconds}                     a Date (from the page)

#include <QJsonValue>
#include <QList>

#include <orvlite/webcore.h>

namespace orvlite {

class KWebValues
{
public:
    // A module value for the page, by the rules every core shares (jspagevalues.h).
    static QJsonValue toWire(KWebPage* page, const KJSVariant& value);
    // A page value for the module: numbers by numberFromPage, functions held, handles
    // back to their objects, objects as JSON objects, arrays as arrays.
    static KJSVariant fromWire(KWebPage* page, const QJsonValue& value);

    // A count or id the page sent (a function's id or key, a document's number): a whole
    // number from 1 to 2^53, else 0, which names nothing.
    static quint64 wireId(const QJsonValue& value);
    // A module object's handle the page sent, or 0, which names none.
    static int wireHandle(const QJsonValue& value);

private:
    class Builder;
    static KJSVariant fromWire(KWebPage* page, const QJsonValue& value, int depth);
};

} // namespace orvlite
