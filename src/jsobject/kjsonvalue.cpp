/*
 * Stores the members of a JSON object as a sorted index over a flat list. The typed setters wrap
 * their value and go through setValue, which alone adds to the index, the list and the count;
 * reads by name go through find. clear empties all three together, since an index entry left
 * behind would point past the end of the list.
 */
#include "kjsonvalue.h"

#include <orvlite/kjsapiutil.h>

#include "kjsargs.h"

KJSONValue::KJSONValue() = default;

KJSONValue::~KJSONValue()
{
    clear();
}

KJSONValue* KJSONValue::fromMap(const QVariantMap& map)
{
    auto* value = new KJSONValue;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        value->setValue(it.key(), KJSApiUtil::ConvertQVariantToJSVariant(it.value()));
    return value;
}

bool KJSONValue::answers(REFIID riid) const
{
    return riid == IID_IJSONValue || riid == IID_IJSONValueBase;
}

// The pointer leads into m_items, so it holds only until the next setValue or clear. Null means
// the name is absent, not that its value is empty.
const KJSVariant* KJSONValue::find(const QString& name) const
{
    const auto it = m_positions.constFind(name);
    return it == m_positions.cend() ? nullptr : &m_items.at(it.value());
}

int KJSONValue::size()
{
    return m_count;
}

// Fills at most count slots, in name order, and passes over a null array, so names or values can
// be fetched alone. The return value is 0 however many slots were filled.
int KJSONValue::getEntries(int count, KJSVariant* names, KJSVariant* values)
{
    int filled = 0;
    for (auto it = m_positions.cbegin(); it != m_positions.cend() && filled < count; ++it, ++filled) {
        if (names)
            names[filled] = KJSVariant::fromString(it.key());
        if (values)
            values[filled] = m_items.at(it.value());
    }
    return 0;
}

int KJSONValue::clear()
{
    m_positions.clear();
    m_items.clear();
    m_count = 0;
    return 0;
}

int KJSONValue::getKeys(QStringList& keys)
{
    keys.append(m_positions.keys());
    return 0;
}

bool KJSONValue::contains(const QString& name)
{
    return m_positions.contains(name);
}

HRESULT KJSONValue::getValue(const QString& name, VARIANT* out)
{
    const KJSVariant* value = find(name);
    if (!value || !out)
        return E_FAIL;
    KJSVariant copy(*value);
    copy.moveTo(out);
    return S_OK;
}

int KJSONValue::setValue(const QString& name, const KJSVariant& value)
{
    const auto it = m_positions.constFind(name);
    if (it != m_positions.cend()) {
        m_items[it.value()] = value;
        return 0;
    }
    // Each member takes two entries: the first name lands at 0 with its value at 1, the second at
    // 2 and 3, so size - 1 is the value's position. Overwriting an existing name above keeps its
    // position.
    m_items.append(KJSVariant::fromString(name));
    m_items.append(value);
    m_positions.insert(name, m_items.size() - 1);
    m_count = m_positions.size();
    return 0;
}

void KJSONValue::setBool(const QString& name, bool value) { setValue(name, KJSVariant::fromBool(value)); }
void KJSONValue::setInt(const QString& name, qint32 value) { setValue(name, KJSVariant::fromInt(value)); }
void KJSONValue::setDouble(const QString& name, double value) { setValue(name, KJSVariant::fromDouble(value)); }
void KJSONValue::setString(const QString& name, const QString& value) { setValue(name, KJSVariant::fromString(value)); }
int KJSONValue::setVariant(const QString& name, const KJSVariant& value) { return setValue(name, value); }

bool KJSONValue::getBool(const QString& name, bool defaultValue)
{
    // The default serves an absent name and is also handed to the conversion of a present value;
    // the other typed getters work the same way.
    const KJSVariant* value = find(name);
    return value ? value->toBool(defaultValue) : defaultValue;
}

qint32 KJSONValue::getInt(const QString& name, qint32 defaultValue)
{
    const KJSVariant* value = find(name);
    return value ? value->toInt(defaultValue) : defaultValue;
}

double KJSONValue::getDouble(const QString& name, double defaultValue)
{
    const KJSVariant* value = find(name);
    return value ? value->toDouble(defaultValue) : defaultValue;
}

QString KJSONValue::getString(const QString& name, const QString& defaultValue)
{
    const KJSVariant* value = find(name);
    return value ? value->toText(defaultValue) : defaultValue;
}

HRESULT KJSONValue::getObject(const QString& name, IJSONValue** out)
{
    if (!out)
        return E_FAIL;
    *out = nullptr;
    // From here on a failure leaves *out null: for an absent name, an empty or null value, or one
    // that jsonOf gets no object from.
    const KJSVariant* value = find(name);
    if (!value || value->isEmptyOrNull())
        return E_FAIL;
    KJSVariant copy(*value);
    *out = kjs::jsonOf(copy).release();
    return *out ? S_OK : E_FAIL;
}
