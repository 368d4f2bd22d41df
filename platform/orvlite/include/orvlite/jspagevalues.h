#pragma once

// How a module value reaches a page, whatever engine runs the page: one walk over the
// value by the presentation rules, the page's values made by the core's builder.
//
//   undefined, null, booleans, numbers, texts    as themselves (other standard types as
//                                                their text, host codes as undefined)
//   extension objects                            the page's object for them
//   page functions the module holds              the function itself
//   JSON objects (IJSONValue), arrays            plain objects and arrays; a container met
//   (SAFEARRAY of VARIANT)                       again inside itself is cut to null, and a
//                                                value keeps kPageValueDepth levels of
//                                                containers (and references), deeper as null
//
// A builder B supplies:
//   using Value = ...;
//   Value undefined(); Value null(); Value boolean(bool); Value integer(int); Value number(double);
//   Value text(const QString&);
//   Value extension(IJSExtentionObject*);          the page's object for a module object
//   bool known(IUnknown*, Value*);                 true for a module object whose page object
//                                                  the page keeps (asked before any interface)
//   bool heldFunction(const VARIANT&, Value*);     true for a page function the module holds
//                                                  (undefined when it is another page's)
//   Value newObject(); void setMember(Value& object, const QString& name, Value value);
//   void endObject(Value& object);                 its members are all set
//   Value newArray(int length); void setElement(Value& array, int index, Value value);
//   void endArray(Value& array);                   its elements are all set
// Containers are opened and ended innermost last, and only the innermost open one is
// filled, with a value made just before (nothing else is made between).

#include <QString>
#include <QVarLengthArray>
#include <QVector>

#include "jsonvalue.h"
#include "jspagecore.h"
#include "kjsonobject.h"

namespace orvlite {

template <class Builder>
class KJSPageValueWriter
{
public:
    using Value = typename Builder::Value;

    explicit KJSPageValueWriter(Builder& builder) : m_builder(builder) {}

    // A write leaves no ancestors behind.
    Value write(const VARIANT& value) { return write(value, 0); }

private:
    Value write(const VARIANT& v, int depth)
    {
        switch (v.vt) {
        case VT_EMPTY:
            return m_builder.undefined();
        case VT_NULL:
            return m_builder.null();
        case VT_BOOL:
            return m_builder.boolean(v.boolVal != VARIANT_FALSE);
        case VT_I1:
            return m_builder.integer(int(v.cVal));
        case VT_UI1:
            return m_builder.integer(int(v.bVal));
        case VT_I2:
            return m_builder.integer(int(v.iVal));
        case VT_UI2:
            return m_builder.integer(int(v.uiVal));
        case VT_I4:
        case VT_INT:
            return m_builder.integer(int(v.lVal));
        case VT_UI4:
        case VT_UINT:
            return m_builder.number(double(v.ulVal));
        case VT_I8:
            return m_builder.number(double(v.llVal));
        case VT_UI8:
            return m_builder.number(double(v.ullVal));
        case VT_R4:
            return m_builder.number(double(v.fltVal));
        case VT_R8:
            return m_builder.number(v.dblVal);
        case VT_BSTR:
        case KJSHostString:
            return m_builder.text(KJSVariant::textOf(v.bstrVal));
        case VT_BYREF | VT_VARIANT:
            if (depth >= kPageValueDepth)
                return m_builder.null();
            return v.pvarVal ? write(*v.pvarVal, depth + 1) : m_builder.undefined();
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return unknown(v, depth);
        case VT_SAFEARRAY:
        case VT_ARRAY | VT_VARIANT:
            return array(v.parray, depth);
        default:
            break;
        }
        // Host codes are the host's own; other standard types go as their text.
        if (v.vt >= KJSHostCodeFirst)
            return m_builder.undefined();
        VARIANT text;
        VariantInit(&text);
        Value out = m_builder.undefined();
        // Invariant: what a page sees must not depend on the user's locale.
        if (SUCCEEDED(VariantChangeTypeEx(&text, const_cast<VARIANT*>(&v), LOCALE_INVARIANT, 0, VT_BSTR)))
            out = m_builder.text(KJSVariant::textOf(text.bstrVal));
        VariantClear(&text);
        return out;
    }

    Value unknown(const VARIANT& v, int depth)
    {
        IUnknown* unknown = v.vt == VT_UNKNOWN ? v.punkVal : v.pdispVal;
        if (!unknown)
            return m_builder.null();
        // The host's own object, by far the most common, answers nothing else.
        if (KJsonObject* own = KJsonObject::of(unknown))
            return object(own, own, depth);
        Value known;
        if (m_builder.known(unknown, &known))
            return known;
        void* found = nullptr;
        if (SUCCEEDED(unknown->QueryInterface(IID_IJSExtentionObject, &found)) && found) {
            auto* object = static_cast<IJSExtentionObject*>(found);
            Value wrapped = m_builder.extension(object);
            object->Release();
            return wrapped;
        }
        Value function;
        if (m_builder.heldFunction(v, &function))
            return function;
        found = nullptr;
        if (FAILED(unknown->QueryInterface(IID_IJSONValue, &found)) || !found)
            return m_builder.undefined();
        auto* json = static_cast<IJSONValue*>(found);
        Value out = object(json, KJsonObject::of(json), depth);
        json->Release();
        return out;
    }

    // `own` is the object itself when it is the host's own.
    Value object(IJSONValue* json, KJsonObject* own, int depth)
    {
        if (depth >= kPageValueDepth || m_ancestors.contains(json))
            return m_builder.null(); // too deep, or a cycle: cut here
        m_ancestors.append(json);
        Value object = m_builder.newObject();
        if (own) {
            // The host's own object is read in place (a shared copy of its list).
            const QVector<QPair<QString, KJSVariant>> members = own->members();
            for (const auto& member : members)
                m_builder.setMember(object, member.first, write(member.second.raw(), depth + 1));
        } else if (const int n = json->size(); n > 0) {
            QVector<KJSVariant> names(n), values(n);
            json->getEntries(n, names.data(), values.data());
            for (int i = 0; i < n; ++i)
                m_builder.setMember(object, names.at(i).bstrText(), write(values.at(i).raw(), depth + 1));
        }
        m_builder.endObject(object);
        m_ancestors.removeLast();
        return object;
    }

    Value array(SAFEARRAY* array, int depth)
    {
        if (depth >= kPageValueDepth)
            return m_builder.null();
        VARTYPE elementType = VT_EMPTY;
        if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &elementType))
            || elementType != VT_VARIANT) {
            Value empty = m_builder.newArray(0);
            m_builder.endArray(empty);
            return empty;
        }
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        const int length = int(qMax<LONG>(0, upper - lower + 1));
        Value list = m_builder.newArray(length);
        // Elements are read in place: a copy of each (its text, its reference) is not needed.
        void* data = nullptr;
        if (length > 0 && SUCCEEDED(SafeArrayAccessData(array, &data))) {
            if (const auto* elements = static_cast<const VARIANT*>(data)) {
                for (int i = 0; i < length; ++i)
                    m_builder.setElement(list, i, write(elements[i], depth + 1));
            }
            SafeArrayUnaccessData(array);
        }
        m_builder.endArray(list);
        return list;
    }

    Builder& m_builder;
    // The containers being written, outermost first: meeting one again is a cycle.
    QVarLengthArray<IUnknown*, 16> m_ancestors;
};

} // namespace orvlite
