#pragma once

// Value conversion between the module's values and one page's values, both ways. The
// rules are the ones qjscore.h states; the page supplies what only it knows (its engine,
// the wrappers of extension objects, the page functions the module holds).

#include <QJSValue>
#include <QList>

#include <orvlite/qjscore.h>

namespace orvlite {

class KQjsValueConverter
{
public:
    // Nesting bound of converted values, both ways.
    static constexpr int maxDepth = 64;

    explicit KQjsValueConverter(KQjsPage* page) : m_page(page) {}

    QJSValue toScript(const VARIANT& value);
    KJSVariant fromScript(const QJSValue& value);

private:
    QJSValue toScript(const VARIANT& value, int depth);
    KJSVariant fromScript(const QJSValue& value, int depth);
    QJSValue objectToScript(IJSONValue* json, int depth);
    QJSValue arrayToScript(SAFEARRAY* array, int depth);
    KJSVariant arrayFromScript(const QJSValue& value, int depth);
    KJSVariant objectFromScript(const QJSValue& value, int depth);

    KQjsPage* m_page;
    // The containers being converted, outermost first: meeting one again is a cycle.
    QList<IUnknown*> m_hostAncestors;
    QList<QJSValue> m_scriptAncestors;
};

} // namespace orvlite
