/*
 * Declares the COM-style interfaces through which JSON objects cross between module and host, a
 * base for reading and clearing and a derived one adding typed access by name; KJSPageValueWriter
 * queries for the derived one and copies its entries into a page object.
 */
#pragma once

// JSON objects as they cross the JavaScript boundary.

#include <QStringList>

#include "kjsvariant.h"

// {4770436A-5E29-4909-8F38-D8DB0BBB950E}
inline constexpr IID IID_IJSONValue = {0x4770436A, 0x5E29, 0x4909, {0x8F, 0x38, 0xD8, 0xDB, 0x0B, 0xBB, 0x95, 0x0E}};
// {75C124DE-6967-11EE-B1AE-AF8368917F33}
inline constexpr IID IID_IJSONValueBase = {0x75C124DE, 0x6967, 0x11EE, {0xB1, 0xAE, 0xAF, 0x83, 0x68, 0x91, 0x7F, 0x33}};

// Calls go by vtable slot, so inserting or reordering an operation here also shifts those of
// IJSONValue.
struct IJSONValueBase : public IUnknown
{
    // The page writer sizes both getEntries arrays from this, so 3 gives three names and three
    // values; at 0 it skips getEntries.
    virtual int STDMETHODCALLTYPE size() = 0;
    // Fills up to count pairs in name order: the name as text, a copy of the value.
    virtual int STDMETHODCALLTYPE getEntries(int count, KJSVariant* names, KJSVariant* values) = 0;
    virtual int STDMETHODCALLTYPE clear() = 0;
    virtual int STDMETHODCALLTYPE getKeys(QStringList& keys) = 0;
    virtual bool STDMETHODCALLTYPE contains(const QString& name) = 0;
    virtual HRESULT STDMETHODCALLTYPE getValue(const QString& name, VARIANT* out) = 0;
};

struct IJSONValue : public IJSONValueBase
{
    virtual int STDMETHODCALLTYPE setValue(const QString& name, const KJSVariant& value) = 0;
    virtual void STDMETHODCALLTYPE setBool(const QString& name, bool value) = 0;
    virtual void STDMETHODCALLTYPE setInt(const QString& name, qint32 value) = 0;
    virtual void STDMETHODCALLTYPE setDouble(const QString& name, double value) = 0;
    virtual void STDMETHODCALLTYPE setString(const QString& name, const QString& value) = 0;
    virtual int STDMETHODCALLTYPE setVariant(const QString& name, const KJSVariant& value) = 0;
    // The typed getters return no status: a result equal to defaultValue may be stored or missing,
    // which contains can tell apart.
    virtual bool STDMETHODCALLTYPE getBool(const QString& name, bool defaultValue) = 0;
    virtual qint32 STDMETHODCALLTYPE getInt(const QString& name, qint32 defaultValue) = 0;
    virtual double STDMETHODCALLTYPE getDouble(const QString& name, double defaultValue) = 0;
    virtual QString STDMETHODCALLTYPE getString(const QString& name, const QString& defaultValue) = 0;
    // By COM convention, the caller releases the returned object.
    virtual HRESULT STDMETHODCALLTYPE getObject(const QString& name, IJSONValue** out) = 0;
};
