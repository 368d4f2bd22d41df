#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>

#include <cstring>

#include <oleauto/oleauto.h>
#include "orvlite_global.h"

// Host value codes carried in a variant's type beside the standard VARTYPEs.
enum KJSHostCode : VARTYPE {
    KJSHostCodeFirst = 0x8001,
    KJSHostString = 0x8002,   // text whose BSTR lives in the shared holder, like VT_BSTR
    KJSHostObject = 0x8003,   // a JavaScript object (also the registration type of object values)
    KJSHostBlock = 0x8006,    // a host memory block, opaque to the module
    KJSHostCodeLast = 0x800A,
};

// Owns one BSTR; copies of a KJSVariant share it, the last one frees it. The count is
// the holder's own, so a variant carries one pointer to it. A short text made by the
// variant itself has its BSTR in the holder's own block (one allocation), which only the
// holder frees. A long one is a QString whose buffer is laid out as a BSTR (length prefix
// before the code units, NUL after them): reading it back as text shares that buffer
// instead of copying it (a QString never writes into a buffer it shares, and one it owns
// alone is copied on its first write, as for raw data). A BSTR made elsewhere is adopted
// and freed with SysFreeString.
class ORVLITE_API KJSBstrHolder : public QSharedData
{
public:
    // Null when the block cannot be allocated.
    static KJSBstrHolder* adopt(BSTR bstr);
    static KJSBstrHolder* copyOf(const QString& text);
    ~KJSBstrHolder();
    KJSBstrHolder(const KJSBstrHolder&) = delete;
    KJSBstrHolder& operator=(const KJSBstrHolder&) = delete;
    // Holders live in blocks of malloc (see adopt and copyOf).
    static void operator delete(void* block);
    BSTR bstr() const { return m_bstr; }
    // The BSTR's text: shared when the BSTR is a QString's buffer, a copy otherwise.
    QString text() const;

private:
    enum class Storage : quint8 { Adopted, InBlock, InText };
    KJSBstrHolder(BSTR bstr, Storage storage) : m_storage(storage), m_bstr(bstr) {}
    static KJSBstrHolder* sharedCopyOf(const QString& text);

    Storage m_storage;
    BSTR m_bstr;
    QString m_text; // InText: the QString whose buffer m_bstr is
};

// The host's value type: an OLE variant plus a shared holder of its BSTR.
class ORVLITE_API KJSVariant
{
public:
    // Empty values are made and dropped in line: most values of a call stay empty (its
    // error value, its host value).
    KJSVariant() { std::memset(&m_var, 0, sizeof m_var); }
    KJSVariant(const KJSVariant& other);
    KJSVariant(KJSVariant&& other) noexcept;
    KJSVariant& operator=(const KJSVariant& other);
    KJSVariant& operator=(KJSVariant&& other) noexcept;
    ~KJSVariant()
    {
        if (m_var.vt != VT_EMPTY || m_holder)
            clear();
    }

    // Takes a copy of a plain VARIANT (VariantCopy, BSTR copied into a holder).
    explicit KJSVariant(const VARIANT& v);

    static KJSVariant fromString(const QString& text);
    static KJSVariant fromBool(bool value);
    static KJSVariant fromInt(qint32 value);
    static KJSVariant fromInt64(qint64 value);
    static KJSVariant fromDouble(double value);
    static KJSVariant fromUnknown(IUnknown* object); // adds a reference
    // Takes over a reference the caller holds (none is added).
    static KJSVariant adoptUnknown(IUnknown* object);
    static KJSVariant null();

    // Text of a BSTR and a BSTR of a text, every code unit kept: a leading U+FEFF or U+FFFE
    // is text like any other, lone surrogates and NULs cross unchanged. A null BSTR reads as
    // the empty text; allocBstr answers null only when the allocation fails.
    static QString textOf(BSTR bstr);
    static BSTR allocBstr(const QString& text);

    VARTYPE vt() const { return m_var.vt; }
    bool isEmptyOrNull() const { return m_var.vt == VT_EMPTY || m_var.vt == VT_NULL; }
    bool isHostCode() const { return m_var.vt >= KJSHostCodeFirst && m_var.vt <= KJSHostCodeLast; }

    VARIANT& raw() { return m_var; }
    const VARIANT& raw() const { return m_var; }

    // Clears by the host's rules: BSTRs through the holder, host codes reset only,
    // VT_SAFEARRAY destroyed, everything else through VariantClear.
    void clear();

    // Stores a new BSTR copy of the text. Fails (VT_ERROR, E_OUTOFMEMORY) only when
    // a non-empty text cannot be allocated.
    void setString(const QString& text);
    // Adopts a BSTR (the holder frees it).
    void adoptBstr(BSTR bstr, VARTYPE type = VT_BSTR);

    // Converts in place with the invariant locale (VariantChangeTypeEx); on failure the
    // value is unchanged.
    HRESULT changeType(VARTYPE type, USHORT flags = 0);

    // The text of VT_BSTR, VT_LPSTR, VT_LPWSTR and host code 0x8002 values; empty otherwise.
    // A long text the variant made itself is shared with it, not copied.
    QString bstrText() const;

    // Value readings of JSON members: VT_EMPTY and VT_NULL give the default, other
    // types are converted on a copy; a failed conversion gives false, 0 or "".
    // Host-coded values read as the empty text.
    bool toBool(bool defaultValue) const;
    qint32 toInt(qint32 defaultValue) const;
    double toDouble(double defaultValue) const;
    QString toText(const QString& defaultValue) const;

    // Moves a copy into a plain VARIANT (the target is cleared first) and empties this one.
    void moveTo(VARIANT* target);

    // The holder of the value's BSTR, shared by its copies; null for other values.
    KJSBstrHolder* holder() const { return m_holder.data(); }

private:
    void copyFrom(const KJSVariant& other);
    // Stores the holder's BSTR as a value of the type; without a holder, the
    // out-of-memory error.
    void hold(KJSBstrHolder* holder, VARTYPE type = VT_BSTR);

    VARIANT m_var;
    QExplicitlySharedDataPointer<KJSBstrHolder> m_holder;
};

using KJSVariantList = QList<KJSVariant>;
