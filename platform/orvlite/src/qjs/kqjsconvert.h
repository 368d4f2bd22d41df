#pragma once

// Value conversion between the module's values and one page's values, both ways. The
// rules are the ones qjscore.h states; the page supplies what only it knows (its engine,
// the wrappers of extension objects, the page functions the module holds).

#include <QJSEngine>
#include <QJSValue>
#include <QList>

#include <orvlite/jspagecore.h>
#include <orvlite/qjscore.h>

namespace orvlite {

class KQjsValueConverter
{
public:
    // Nesting bound of converted values, both ways.
    static constexpr int maxDepth = kPageValueDepth;

    explicit KQjsValueConverter(KQjsPage* page) : m_page(page) {}

    QJSValue toScript(const VARIANT& value);
    KJSVariant fromScript(const QJSValue& value);

private:
    // The builder of the values going out (jspagevalues.h).
    template <class> friend class KJSPageValueWriter;
    using Value = QJSValue;
    QJSValue undefined() { return QJSValue(); }
    QJSValue null();
    // Made in the engine: a QJSValue of a C++ value would hold a QVariant until it is set.
    QJSValue boolean(bool value) { return m_page->engine()->toScriptValue(value); }
    QJSValue integer(int value) { return m_page->engine()->toScriptValue(value); }
    QJSValue number(double value) { return m_page->engine()->toScriptValue(value); }
    QJSValue text(const QString& value) { return m_page->engine()->toScriptValue(value); }
    QJSValue extension(IJSExtentionObject* object);
    bool heldFunction(const VARIANT& value, QJSValue* out);
    QJSValue newObject();
    void setMember(QJSValue& object, const QString& name, const QJSValue& value);
    void endObject(QJSValue& object);
    QJSValue newArray(int length);
    void setElement(QJSValue& array, int index, const QJSValue& value) { array.setProperty(quint32(index), value); }

    KJSVariant fromScript(const QJSValue& value, int depth);
    KJSVariant arrayFromScript(const QJSValue& value, int depth);
    KJSVariant objectFromScript(const QJSValue& value, int depth);

    KQjsPage* m_page;
    // The containers being converted, outermost first: meeting one again is a cycle.
    QList<QJSValue> m_scriptAncestors;
    QJSValue m_objectPrototype;
};

} // namespace orvlite
