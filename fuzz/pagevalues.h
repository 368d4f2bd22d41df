#pragma once

// Page values built from a fuzz input, for the targets that send them on a round trip:
// numbers of any bits, texts of any code units, members of any name ("__proto__"
// included), nested arrays and objects, functions.

#include <QJSEngine>
#include <QJSValue>

#include "fuzzinput.h"

namespace fuzz {

// The value, and what the service's map gives back for it (functions have no value there).
struct Built
{
    QJSValue value;
    QJSValue serviceView;
};

// `define` is the page helper that makes an own data property of any name.
inline Built build(QJSEngine* engine, QJSValue define, Input& in, int depth = 0)
{
    switch (in.byte() % 10) {
    case 0: return {QJSValue(), QJSValue()};
    case 1: return {QJSValue(QJSValue::NullValue), QJSValue(QJSValue::NullValue)};
    case 2: {
        const bool b = in.byte() & 1;
        return {QJSValue(b), QJSValue(b)};
    }
    case 3: {
        const double d = in.number<double>();
        return {QJSValue(d), QJSValue(d)};
    }
    case 4: {
        const int n = in.number<int32_t>();
        return {QJSValue(n), QJSValue(n)};
    }
    case 5: {
        const QString text = in.text();
        return {QJSValue(text), QJSValue(text)};
    }
    case 6: {
        const QJSValue f = engine->evaluate(QStringLiteral("(function () {})"));
        return {f, QJSValue()};
    }
    case 7: {
        QJSValue list = engine->newArray(), view = engine->newArray();
        const int n = depth < 6 ? in.byte() % 5 : 0;
        for (int i = 0; i < n; ++i) {
            const Built element = build(engine, define, in, depth + 1);
            list.setProperty(quint32(i), element.value);
            view.setProperty(quint32(i), element.serviceView);
        }
        return {list, view};
    }
    default: {
        QJSValue object = engine->newObject(), view = engine->newObject();
        const int n = depth < 6 ? in.byte() % 5 : 0;
        for (int i = 0; i < n; ++i) {
            static const char* const names[] = {"data", "__proto__", "toString", "0", "a", "constructor"};
            const uint8_t pick = in.byte();
            const QString name = pick < 192 ? QString::fromLatin1(names[pick % 6]) : in.text(8);
            const Built member = build(engine, define, in, depth + 1);
            define.call({object, name, member.value});
            define.call({view, name, member.serviceView});
        }
        return {object, view};
    }
    }
}

} // namespace fuzz
