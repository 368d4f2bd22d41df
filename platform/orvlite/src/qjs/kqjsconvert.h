#pragma once

// Value conversion between the module's values and one page's values, both ways. The
// rules are the ones qjscore.h states; the page supplies what only it knows (its engine,
// the wrappers of extension objects, the page functions the module holds). Values are
// made and read on the engine's own values, as its JSON.parse and variant conversion do.

#include <QJSValue>
#include <QVector>

#include <private/qv4staticvalue_p.h>

#include <orvlite/jspagecore.h>
#include <orvlite/qjscore.h>

QT_BEGIN_NAMESPACE
namespace QV4 {
struct ExecutionEngine;
struct Scope;
struct Value;
}
QT_END_NAMESPACE

namespace orvlite {

class KQjsValueConverter
{
public:
    // Nesting bound of converted values, both ways.
    static constexpr int maxDepth = kPageValueDepth;

    explicit KQjsValueConverter(KQjsPage* page);

    QJSValue toScript(const VARIANT& value);
    KJSVariant fromScript(const QJSValue& value);
    // The same on the engine's own values, for callers already on the engine (a module
    // object's call): the caller holds the value made before anything allocates again,
    // and holds the value read while it is read.
    QV4::ReturnedValue toValue(const VARIANT& value);
    KJSVariant fromValue(const QV4::Value& value);

private:
    // The builder of the values going out (jspagevalues.h).
    class Builder;

    KJSVariant fromScript(const QV4::Value& value, int depth);
    KJSVariant arrayFromScript(const QV4::Value& value, int depth);
    KJSVariant objectFromScript(const QV4::Value& value, int depth);
    bool pageThrew(const QV4::Scope& scope, QV4::Value* read);

    KQjsPage* m_page;
    // Null when the page has no engine: only plain values convert then.
    QV4::ExecutionEngine* m_v4;
    // The containers being converted, outermost first: meeting one again is a cycle. Each
    // is held by the frame converting it, so its identity stays valid while it is here.
    QVector<quint64> m_scriptAncestors;
    // A page's exception while reading stops the conversion and stays pending (a module
    // call: fromValue), or is caught (fromScript).
    bool m_rethrow = false;
};

} // namespace orvlite
