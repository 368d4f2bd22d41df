#include <orvlite/qjscore.h>
#include <orvlite/kjsonobject.h>

#include <QDateTime>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QQmlEngine>

#include <cmath>
#include <limits>

#include "kqjsbridge.h"

namespace orvlite {

namespace {

// Nesting bound of converted values, both ways.
constexpr int kMaxDepth = 64;

// Helpers every page's engine gets once: wrapping a bridge in a Proxy, finding the bridge
// behind a value again, and exposing members as globals.
const char kPrelude[] = R"JS(
(function () {
    "use strict";
    var bridgeKey = Symbol("bridge");
    function wrap(bridge) {
        var methods = Object.create(null);
        return new Proxy({}, {
            get: function (target, key) {
                if (key === bridgeKey)
                    return bridge;
                if (typeof key !== "string")
                    return undefined;
                var kind = bridge.kind(key);
                if (kind === 1)
                    return bridge.get(key);
                if (kind === 2) {
                    var f = methods[key];
                    if (!f) {
                        f = function () { return bridge.call(key, Array.prototype.slice.call(arguments)); };
                        methods[key] = f;
                    }
                    return f;
                }
                return undefined;
            },
            has: function (target, key) {
                return typeof key === "string" && bridge.kind(key) !== 0;
            },
            set: function (target, key, value) {
                if (typeof key === "string")
                    bridge.set(key, value);
                return true;
            }
        });
    }
    function unwrap(value) {
        try {
            return value[bridgeKey];
        } catch (e) {
            return undefined;
        }
    }
    function expose(global, object, names) {
        var bridge = unwrap(object);
        if (!bridge)
            return;
        names.forEach(function (name) {
            var kind = bridge.kind(name);
            if (kind === 1)
                Object.defineProperty(global, name, {
                    get: function () { return object[name]; }, configurable: true, enumerable: true });
            else if (kind === 2)
                global[name] = object[name];
        });
    }
    // The engine answers a thrown value as the call's value; only Error objects can be
    // told apart, so page functions are called through a catch.
    function invoke(fn, args) {
        try {
            return { value: fn.apply(undefined, args) };
        } catch (e) {
            return { thrown: true, error: e };
        }
    }
    return { wrap: wrap, unwrap: unwrap, expose: expose, invoke: invoke };
})()
)JS";

} // namespace

KQjsPage::KQjsPage(KQjsCore* core, qint32 pageId, const QString& viewId)
    : m_core(core), m_pageId(pageId), m_viewId(viewId), m_engine(new QJSEngine)
{
    m_engine->installExtensions(QJSEngine::GarbageCollectionExtension);
    m_prelude = m_engine->evaluate(QString::fromUtf8(kPrelude), QStringLiteral("<host>"));
}

KQjsPage::~KQjsPage()
{
    m_closing = true;
    if (m_core)
        m_core->pageGone(this);
    m_singletons.clear();
    m_prelude = QJSValue();
    m_functions.clear();
    // The engine owns the bridges; deleting it releases every object the page held.
    QJSEngine* engine = m_engine;
    m_engine = nullptr;
    delete engine;
}

JSCallContext KQjsPage::context() const
{
    JSCallContext c;
    c.id = m_pageId;
    c.word = 0;
    c.id64 = m_pageId;
    return c;
}

void KQjsPage::close()
{
    if (m_closing)
        return;
    m_closing = true;
    emit sigClosing();
    deleteLater();
}

bool KQjsPage::run(const QString& program, const QString& fileName)
{
    if (!m_engine)
        return false;
    // Whatever the script throws becomes the completion value; with the script's own value
    // ended by a statement of no value, anything but undefined was thrown.
    const QJSValue result = m_engine->evaluate(program + QStringLiteral("\n;void 0;"), fileName, 1);
    if (result.isError() || !result.isUndefined()) {
        reportException(result);
        return false;
    }
    return true;
}

QJSValue KQjsPage::callFunction(QJSValue function, const QJSValueList& arguments, bool* threw)
{
    if (threw)
        *threw = false;
    if (!m_engine || !function.isCallable())
        return QJSValue();
    QJSValue list = m_engine->newArray(uint(arguments.size()));
    for (int i = 0; i < arguments.size(); ++i)
        list.setProperty(quint32(i), arguments.at(i));
    const QJSValue outcome = m_prelude.property(QStringLiteral("invoke")).call({function, list});
    if (outcome.isError() || outcome.property(QStringLiteral("thrown")).toBool()) {
        if (threw)
            *threw = true;
        reportException(outcome.isError() ? outcome : outcome.property(QStringLiteral("error")));
        return QJSValue();
    }
    return outcome.property(QStringLiteral("value"));
}

QString KQjsPage::describeError(const QJSValue& error)
{
    QString text = error.toString();
    const QString file = error.property(QStringLiteral("fileName")).toString();
    const int line = error.property(QStringLiteral("lineNumber")).toInt();
    if (line > 0)
        text += QStringLiteral(" (%1:%2)").arg(file.isEmpty() ? QStringLiteral("<page>") : file).arg(line);
    return text;
}

void KQjsPage::reportException(const QJSValue& error)
{
    emit sigUncaughtException(describeError(error));
}

void KQjsPage::exposeMembers(const QJSValue& object, const QStringList& names)
{
    if (!m_engine)
        return;
    QJSValue list = m_engine->newArray(uint(names.size()));
    for (int i = 0; i < names.size(); ++i)
        list.setProperty(quint32(i), names.at(i));
    m_prelude.property(QStringLiteral("expose")).call({m_engine->globalObject(), object, list});
}

QJSValue KQjsPage::wrapObject(IJSExtentionObject* object)
{
    int mark = 0;
    object->getMark(&mark);
    const bool singleton = mark == 3;
    if (singleton) {
        auto cached = m_singletons.constFind(object);
        if (cached != m_singletons.constEnd())
            return cached.value();
    }
    auto* bridge = new KQjsObjectBridge(this, object);
    QQmlEngine::setObjectOwnership(bridge, QQmlEngine::JavaScriptOwnership);
    QJSValue wrapped = m_prelude.property(QStringLiteral("wrap")).call({m_engine->newQObject(bridge)});
    if (singleton)
        m_singletons.insert(object, wrapped);
    return wrapped;
}

IJSExtentionObject* KQjsPage::unwrapObject(const QJSValue& value)
{
    const QJSValue bridge = m_prelude.property(QStringLiteral("unwrap")).call({value});
    auto* b = qobject_cast<KQjsObjectBridge*>(bridge.toQObject());
    return b ? b->object() : nullptr;
}

KJSVariant KQjsPage::holdFunction(const QJSValue& function)
{
    const quint64 key = m_nextFunctionKey++;
    m_functions[key] = function;
    auto* holder = new KQjsFunction(this, key);
    KJSVariant value = KJSVariant::fromUnknown(holder);
    holder->Release();
    return value;
}

void KQjsPage::dropFunction(quint64 key)
{
    m_functions.erase(key);
}

QJSValue KQjsPage::functionOf(const KJSVariant& holder) const
{
    KQjsFunction* function = KQjsFunction::of(holder.raw());
    if (!function || function->page() != this)
        return QJSValue();
    auto it = m_functions.find(function->key());
    return it == m_functions.end() ? QJSValue() : it->second;
}

QJSValue KQjsPage::toScript(const KJSVariant& value)
{
    QList<IUnknown*> ancestors;
    return toScript(value.raw(), 0, ancestors);
}

QJSValue KQjsPage::toScript(const VARIANT& v, int depth, QList<IUnknown*>& ancestors)
{
    if (!m_engine)
        return QJSValue();
    if (depth > kMaxDepth)
        return QJSValue(QJSValue::NullValue);
    switch (v.vt) {
    case VT_EMPTY:
        return QJSValue();
    case VT_NULL:
        return QJSValue(QJSValue::NullValue);
    case VT_BOOL:
        return QJSValue(v.boolVal != VARIANT_FALSE);
    case VT_I1:
        return QJSValue(int(v.cVal));
    case VT_UI1:
        return QJSValue(int(v.bVal));
    case VT_I2:
        return QJSValue(int(v.iVal));
    case VT_UI2:
        return QJSValue(int(v.uiVal));
    case VT_I4:
    case VT_INT:
        return QJSValue(int(v.lVal));
    case VT_UI4:
    case VT_UINT:
        return QJSValue(double(v.ulVal));
    case VT_I8:
        return QJSValue(double(v.llVal));
    case VT_UI8:
        return QJSValue(double(v.ullVal));
    case VT_R4:
        return QJSValue(double(v.fltVal));
    case VT_R8:
        return QJSValue(v.dblVal);
    case VT_BSTR:
    case KJSHostString:
        return QJSValue(v.bstrVal ? QString::fromUtf16(reinterpret_cast<const ushort*>(v.bstrVal),
                                                       int(SysStringLen(v.bstrVal)))
                                  : QString());
    case VT_BYREF | VT_VARIANT:
        return v.pvarVal ? toScript(*v.pvarVal, depth + 1, ancestors) : QJSValue();
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = v.vt == VT_UNKNOWN ? v.punkVal : v.pdispVal;
        if (!unknown)
            return QJSValue(QJSValue::NullValue);
        void* found = nullptr;
        if (SUCCEEDED(unknown->QueryInterface(IID_IJSExtentionObject, &found)) && found) {
            auto* object = static_cast<IJSExtentionObject*>(found);
            QJSValue wrapped = wrapObject(object);
            object->Release();
            return wrapped;
        }
        if (KQjsFunction* function = KQjsFunction::of(v)) {
            if (function->page() != this)
                return QJSValue();
            auto it = m_functions.find(function->key());
            return it == m_functions.end() ? QJSValue() : it->second;
        }
        found = nullptr;
        if (FAILED(unknown->QueryInterface(IID_IJSONValue, &found)) || !found)
            return QJSValue();
        auto* json = static_cast<IJSONValue*>(found);
        QJSValue object;
        if (ancestors.contains(json)) {
            object = QJSValue(QJSValue::NullValue); // a cycle: cut here
        } else {
            ancestors.append(json);
            object = m_engine->newObject();
            const int n = json->size();
            if (n > 0) {
                QVector<KJSVariant> names(n), values(n);
                json->getEntries(n, names.data(), values.data());
                for (int i = 0; i < n; ++i)
                    object.setProperty(names.at(i).bstrText(), toScript(values.at(i).raw(), depth + 1, ancestors));
            }
            ancestors.removeLast();
        }
        json->Release();
        return object;
    }
    case VT_SAFEARRAY:
    case VT_ARRAY | VT_VARIANT: {
        SAFEARRAY* array = v.parray;
        VARTYPE elementType = VT_EMPTY;
        if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &elementType))
            || elementType != VT_VARIANT)
            return m_engine->newArray();
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        QJSValue list = m_engine->newArray(uint(qMax<LONG>(0, upper - lower + 1)));
        for (LONG i = lower; i <= upper; ++i) {
            VARIANT element;
            VariantInit(&element);
            if (SUCCEEDED(SafeArrayGetElement(array, &i, &element)))
                list.setProperty(quint32(i - lower), toScript(element, depth + 1, ancestors));
            VariantClear(&element);
        }
        return list;
    }
    default:
        break;
    }
    // Host codes are the host's own; other standard types go as their text.
    if (v.vt >= KJSHostCodeFirst)
        return QJSValue();
    VARIANT text;
    VariantInit(&text);
    QJSValue out;
    if (SUCCEEDED(VariantChangeType(&text, &v, 0, VT_BSTR)))
        out = QJSValue(QString::fromUtf16(reinterpret_cast<const ushort*>(text.bstrVal), int(SysStringLen(text.bstrVal))));
    VariantClear(&text);
    return out;
}

KJSVariant KQjsPage::fromScript(const QJSValue& value)
{
    QList<QJSValue> ancestors;
    return fromScript(value, 0, ancestors);
}

KJSVariant KQjsPage::fromScript(const QJSValue& value, int depth, QList<QJSValue>& ancestors)
{
    if (value.isUndefined())
        return KJSVariant();
    if (value.isNull())
        return KJSVariant::null();
    if (value.isBool())
        return KJSVariant::fromBool(value.toBool());
    if (value.isNumber()) {
        const double d = value.toNumber();
        const bool integral = std::isfinite(d) && std::trunc(d) == d && !(d == 0 && std::signbit(d))
            && d >= double(std::numeric_limits<qint32>::min()) && d <= double(std::numeric_limits<qint32>::max());
        return integral ? KJSVariant::fromInt(qint32(d)) : KJSVariant::fromDouble(d);
    }
    if (value.isString())
        return KJSVariant::fromString(value.toString());
    if (!m_engine)
        return KJSVariant();
    if (value.isCallable())
        return holdFunction(value);
    if (depth >= kMaxDepth)
        return KJSVariant::null();
    if (value.isDate())
        return KJSVariant::fromString(value.toDateTime().toString(Qt::ISODateWithMs));
    if (value.isRegExp() || value.isError())
        return KJSVariant::fromString(value.toString());
    if (value.isQObject())
        return KJSVariant::null(); // the host's own objects are not the module's business
    if (!value.isObject())
        return KJSVariant(); // symbols and what else has no value here
    if (IJSExtentionObject* object = unwrapObject(value))
        return KJSVariant::fromUnknown(object);
    for (const QJSValue& a : qAsConst(ancestors)) {
        if (a.strictlyEquals(value))
            return KJSVariant::null(); // a cycle: cut here
    }
    ancestors.append(value);
    KJSVariant out;
    if (value.isArray()) {
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, length);
        if (array) {
            for (quint32 i = 0; i < length; ++i) {
                KJSVariant element = fromScript(value.property(i), depth + 1, ancestors);
                LONG index = LONG(i);
                SafeArrayPutElement(array, &index, &element.raw());
            }
            out.raw().vt = VT_ARRAY | VT_VARIANT;
            out.raw().parray = array;
        }
    } else {
        KJsonObject* object = KJsonObject::create();
        QJSValueIterator it(value);
        while (it.hasNext()) {
            it.next();
            object->setValue(it.name(), fromScript(it.value(), depth + 1, ancestors));
        }
        out = KJSVariant::fromUnknown(object);
        object->Release();
    }
    ancestors.removeLast();
    return out;
}

} // namespace orvlite
