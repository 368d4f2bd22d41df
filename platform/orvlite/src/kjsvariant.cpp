#include <orvlite/kjsvariant.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// A BSTR's length prefix and text start 4-aligned after the holder in its block.
constexpr size_t kHolderBytes = (sizeof(KJSBstrHolder) + 3) & ~size_t(3);
// Well below the 32-bit prefix's limit, so the block's size cannot wrap.
constexpr size_t kMaxTextBytes = 0x7FFFFFF0u;
// From this length on a text's BSTR is a QString's buffer, shared when it is read back;
// below it one block holding holder and text costs less than a second allocation.
constexpr int kSharedTextUnits = 256;
// The BSTR's length prefix, in code units.
constexpr size_t kPrefixUnits = sizeof(quint32) / sizeof(QChar);

// Where an InText holder's QString sits in its block.
constexpr size_t kTextAt = (sizeof(KJSBstrHolder) + alignof(QString) - 1) & ~(alignof(QString) - 1);

QString* textIn(const KJSBstrHolder* holder)
{
    return std::launder(reinterpret_cast<QString*>(reinterpret_cast<char*>(const_cast<KJSBstrHolder*>(holder)) + kTextAt));
}

// VariantInit's work, in line (values are made and cleared on every call).
inline void empty(VARIANT* v)
{
    // VT_EMPTY is 0, so zeroed bytes are an empty value. Nothing is released here: whatever v
    // owned must be released or handed on first.
    std::memset(v, 0, sizeof *v);
}

} // namespace

KJSBstrHolder* KJSBstrHolder::adopt(BSTR bstr)
{
    void* block = std::malloc(sizeof(KJSBstrHolder));
    return block ? new (block) KJSBstrHolder(bstr, Storage::Adopted) : nullptr;
}

KJSBstrHolder* KJSBstrHolder::copyOf(const QString& text)
{
    const size_t bytes = size_t(text.size()) * sizeof(OLECHAR);
    if (bytes > kMaxTextBytes)
        return nullptr;
    if (text.size() >= kSharedTextUnits) {
        if (KJSBstrHolder* shared = sharedCopyOf(text))
            return shared;
    }
    // holder, 32-bit byte length, the code units, a terminating NUL
    char* block = static_cast<char*>(std::malloc(kHolderBytes + sizeof(quint32) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const quint32 prefix = quint32(bytes);
    std::memcpy(block + kHolderBytes, &prefix, sizeof prefix);
    char* payload = block + kHolderBytes + sizeof(quint32);
    std::memcpy(payload, text.constData(), bytes);
    std::memset(payload + bytes, 0, sizeof(OLECHAR));
    return new (block) KJSBstrHolder(reinterpret_cast<BSTR>(payload), Storage::InBlock);
}

KJSBstrHolder* KJSBstrHolder::sharedCopyOf(const QString& text)
{
    // The code units start two units into a QString buffer made that much larger: the
    // BSTR's length prefix goes before them, whatever the header's size and the block's
    // alignment (Qt's own gap after the header is none on some, e.g. 32-bit Windows).
    // QString takes a buffer whose code units do not follow its header for raw data and
    // copies it before any change. Null (the caller makes a plain block) when no buffer.
    const size_t units = size_t(text.size());
    QArrayData* data = QArrayData::allocate(sizeof(QChar), alignof(QArrayData), units + 1 + kPrefixUnits);
    if (!data)
        return nullptr;
    data->offset += qptrdiff(sizeof(quint32));
    data->alloc -= uint(kPrefixUnits);
    char* block = static_cast<char*>(std::malloc(kTextAt + sizeof(QString)));
    if (!block) {
        QArrayData::deallocate(data, sizeof(QChar), alignof(QArrayData));
        return nullptr;
    }
    char* payload = static_cast<char*>(data->data());
    const quint32 prefix = quint32(units * sizeof(OLECHAR));
    std::memcpy(payload - sizeof prefix, &prefix, sizeof prefix);
    std::memcpy(payload, text.constData(), prefix);
    std::memset(payload + prefix, 0, sizeof(OLECHAR));
    data->size = int(units);
    new (block + kTextAt) QString(QStringDataPtr{static_cast<QString::Data*>(data)});
    return new (block) KJSBstrHolder(reinterpret_cast<BSTR>(payload), Storage::InText);
}

QString KJSBstrHolder::text() const
{
    return m_storage == Storage::InText ? *textIn(this) : KJSVariant::textOf(m_bstr);
}

KJSBstrHolder::~KJSBstrHolder()
{
    if (m_storage == Storage::Adopted)
        SysFreeString(m_bstr);
    else if (m_storage == Storage::InText)
        textIn(this)->~QString();
}

// Pairs with the malloc in adopt() and copyOf(), where the holder is made by placement new.
void KJSBstrHolder::operator delete(void* block)
{
    std::free(block);
}

KJSVariant::KJSVariant(const KJSVariant& other)
{
    // copyFrom() needs an empty target: it may call clear(), which reads the type, and its failed
    // array copy leaves m_var untouched.
    empty(&m_var);
    copyFrom(other);
}

KJSVariant::KJSVariant(KJSVariant&& other) noexcept
    : m_var(other.m_var), m_holder(std::move(other.m_holder))
{
    // The bits were copied, so both variants name the same resource until the source is emptied;
    // otherwise both would release it.
    empty(&other.m_var);
}

KJSVariant::KJSVariant(const VARIANT& v)
{
    empty(&m_var);
    if (v.vt == VT_BSTR) {
        setString(textOf(v.bstrVal));
        return;
    }
    // Copied bit by bit, with no holder and no reference added, since VariantCopy knows nothing of
    // the host's own type codes.
    if (v.vt >= KJSHostCodeFirst && v.vt <= KJSHostCodeLast) {
        m_var = v;
        return;
    }
    if (FAILED(VariantCopy(&m_var, const_cast<VARIANT*>(&v))))
        empty(&m_var);
}

KJSVariant& KJSVariant::operator=(const KJSVariant& other)
{
    if (this != &other) {
        // The copy is complete before the old value is cleared, so the old value stays alive while
        // the other is being read.
        KJSVariant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

KJSVariant& KJSVariant::operator=(KJSVariant&& other) noexcept
{
    if (this != &other) {
        clear();
        m_var = other.m_var;
        m_holder = std::move(other.m_holder);
        empty(&other.m_var);
    }
    return *this;
}

void KJSVariant::copyFrom(const KJSVariant& other)
{
    const VARTYPE type = other.m_var.vt;
    if ((type >= KJSHostCodeFirst && type <= KJSHostCodeLast) || type == VT_BYREF) {
        m_var = other.m_var;
        if (type == KJSHostString)
            m_holder = other.m_holder;
        return;
    }
    if (type == VT_BSTR) {
        if (other.m_holder) {
            // Both variants now point at the same BSTR, kept by the holder, and no text is copied.
            m_var = other.m_var;
            m_holder = other.m_holder;
        } else {
            setString(other.bstrText());
        }
        return;
    }
    // This is the bare VT_SAFEARRAY type, not VT_ARRAY with an element type, so the array is
    // copied and destroyed by direct calls. A null or failed copy leaves the value empty.
    if (type == VT_SAFEARRAY) {
        SAFEARRAY* copy = nullptr;
        if (other.m_var.parray && SUCCEEDED(SafeArrayCopy(other.m_var.parray, &copy))) {
            m_var.vt = VT_SAFEARRAY;
            m_var.parray = copy;
        }
        return;
    }
    if (FAILED(VariantCopy(&m_var, const_cast<VARIANT*>(&other.m_var))))
        empty(&m_var);
}

void KJSVariant::clear()
{
    const VARTYPE type = m_var.vt;
    if (type == VT_SAFEARRAY) {
        if (m_var.parray)
            SafeArrayDestroy(m_var.parray);
    } else if (type == VT_UNKNOWN || type == VT_DISPATCH) {
        // VariantClear's work for the most common value a call answers, in line.
        if (m_var.punkVal)
            m_var.punkVal->Release();
    } else if (type != VT_EMPTY && type != VT_BSTR && !isHostCode()) {
        // BSTRs go with their holder; host codes are host-owned.
        VariantClear(&m_var);
    }
    m_holder.reset();
    empty(&m_var);
}

void KJSVariant::hold(KJSBstrHolder* holder, VARTYPE type)
{
    clear();
    // The setters return nothing, so a failed allocation shows up as a VT_ERROR value.
    if (!holder) {
        m_var.vt = VT_ERROR;
        m_var.scode = E_OUTOFMEMORY;
        return;
    }
    m_var.vt = type;
    m_var.bstrVal = holder->bstr();
    m_holder = holder;
}

// Ownership of the BSTR passes in whichever way this ends; the caller must not free it afterwards.
void KJSVariant::adoptBstr(BSTR bstr, VARTYPE type)
{
    KJSBstrHolder* holder = KJSBstrHolder::adopt(bstr);
    if (!holder)
        SysFreeString(bstr);
    hold(holder, type);
}

void KJSVariant::setString(const QString& text)
{
    hold(KJSBstrHolder::copyOf(text));
}

HRESULT KJSVariant::changeType(VARTYPE type, USHORT flags)
{
    if (m_var.vt == type)
        return S_OK;
    if (m_var.vt == VT_SAFEARRAY || (m_var.vt >= KJSHostCodeFirst && m_var.vt <= KJSHostCodeLast))
        return DISP_E_TYPEMISMATCH;
    // Converting into a separate VARIANT leaves the present value as it was when the conversion
    // fails.
    VARIANT converted;
    empty(&converted);
    // Invariant: a page's value must not depend on the user's locale.
    const HRESULT hr = VariantChangeTypeEx(&converted, &m_var, LOCALE_INVARIANT, flags, type);
    if (FAILED(hr))
        return hr;
    if (converted.vt == VT_BSTR) {
        adoptBstr(converted.bstrVal);
    } else {
        clear();
        // The bits carry ownership over from `converted`, so it must not be cleared as well.
        m_var = converted;
    }
    return S_OK;
}

QString KJSVariant::bstrText() const
{
    switch (m_var.vt) {
    case VT_BSTR:
    case KJSHostString:
        // The holder's own text only while the value still holds its BSTR (raw() may
        // have replaced it).
        return m_holder && m_holder->bstr() == m_var.bstrVal ? m_holder->text() : textOf(m_var.bstrVal);
    case VT_LPSTR:
        return m_var.pcVal ? QString::fromLocal8Bit(m_var.pcVal) : QString();
    case VT_LPWSTR: {
        const auto* text = static_cast<const char16_t*>(m_var.byref);
        return text ? QString(reinterpret_cast<const QChar*>(text), int(std::char_traits<char16_t>::length(text)))
                    : QString();
    }
    default:
        return QString();
    }
}

void KJSVariant::moveTo(VARIANT* target)
{
    if (!target)
        return;
    // Releases what the target held, so it must be an initialised VARIANT. With a null target this
    // variant keeps its value.
    VariantClear(target);
    if (m_var.vt == VT_BSTR || m_var.vt == KJSHostString) {
        // A plain VARIANT has no holder: it gets a copy of the BSTR of its own. Host-coded
        // text too, since its BSTR dies with the holder released here.
        target->vt = VT_BSTR;
        target->bstrVal = SysAllocStringLen(m_var.bstrVal, SysStringLen(m_var.bstrVal));
        m_holder.reset();
    } else {
        // A reference or array moves without being counted or copied again; emptying m_var below
        // keeps clear() from releasing it a second time.
        std::memcpy(static_cast<void*>(target), &m_var, sizeof(VARIANT));
    }
    empty(&m_var);
}

QString KJSVariant::textOf(BSTR bstr)
{
    // QString(QChar*, n) copies the code units as they are; fromUtf16 would read a
    // leading U+FEFF / U+FFFE as a byte-order mark.
    return bstr ? QString(reinterpret_cast<const QChar*>(bstr), int(SysStringLen(bstr))) : QString();
}

// The caller owns the result and frees it with SysFreeString, unless it passes it on.
BSTR KJSVariant::allocBstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.constData()), UINT(text.size()));
}

KJSVariant KJSVariant::fromString(const QString& text)
{
    KJSVariant v;
    v.setString(text);
    return v;
}

KJSVariant KJSVariant::fromBool(bool value)
{
    KJSVariant v;
    v.m_var.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so a C++ bool cannot be stored as it is.
    v.m_var.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

KJSVariant KJSVariant::fromInt(qint32 value)
{
    KJSVariant v;
    v.m_var.vt = VT_I4;
    v.m_var.lVal = value;
    return v;
}

KJSVariant KJSVariant::fromInt64(qint64 value)
{
    KJSVariant v;
    v.m_var.vt = VT_I8;
    v.m_var.llVal = value;
    return v;
}

KJSVariant KJSVariant::fromDouble(double value)
{
    KJSVariant v;
    v.m_var.vt = VT_R8;
    v.m_var.dblVal = value;
    return v;
}

KJSVariant KJSVariant::fromUnknown(IUnknown* object)
{
    // clear() will release one reference, so a borrowed pointer gets one here; adoptUnknown()
    // takes over the caller's instead.
    if (object)
        object->AddRef();
    return adoptUnknown(object);
}

KJSVariant KJSVariant::adoptUnknown(IUnknown* object)
{
    KJSVariant v;
    v.m_var.vt = VT_UNKNOWN;
    v.m_var.punkVal = object;
    return v;
}

KJSVariant KJSVariant::null()
{
    KJSVariant v;
    v.m_var.vt = VT_NULL;
    return v;
}

// The default stands only for an empty or null value. One that cannot be converted, such as the
// text "abc", gives false even when the default is true.
bool KJSVariant::toBool(bool defaultValue) const
{
    if (isEmptyOrNull())
        return defaultValue;
    KJSVariant copy(*this);
    return SUCCEEDED(copy.changeType(VT_BOOL)) && copy.m_var.boolVal != VARIANT_FALSE;
}

qint32 KJSVariant::toInt(qint32 defaultValue) const
{
    if (isEmptyOrNull())
        return defaultValue;
    KJSVariant copy(*this);
    // A value outside 32 bits fails to convert: 3000000000 gives 0, not the default and not a
    // wrapped number.
    return SUCCEEDED(copy.changeType(VT_I4)) ? copy.m_var.lVal : 0;
}

double KJSVariant::toDouble(double defaultValue) const
{
    if (isEmptyOrNull())
        return defaultValue;
    KJSVariant copy(*this);
    return SUCCEEDED(copy.changeType(VT_R8)) ? copy.m_var.dblVal : 0.0;
}

QString KJSVariant::toText(const QString& defaultValue) const
{
    if (isEmptyOrNull())
        return defaultValue;
    switch (m_var.vt) {
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
        return bstrText();
    default:
        break;
    }
    // Answered before any conversion, as changeType() refuses host codes; the result is an empty
    // string, not the default.
    if (isHostCode())
        return QString();
    KJSVariant copy(*this);
    return SUCCEEDED(copy.changeType(VT_BSTR)) ? copy.bstrText() : QString();
}
