/*
 * Implements a JSON object as a list of name and value pairs in insertion order, with a hash index
 * beside it. Small objects are searched by a plain scan; larger ones bring the index up to date on
 * demand and look names up there. Reads go through find and named writes through slot, while
 * append skips the look-up. Members leave only through clear, so indexed positions stay right.
 */
#include <orvlite/kjsonobject.h>
#include <orvlite/kjsapiutil.h>

namespace orvlite {

KJsonObject::KJsonObject() = default;

KJsonObject::~KJsonObject() = default;

bool KJsonObject::answers(REFIID riid) const
{
    return riid == IID_IJSONValue || riid == IID_IJSONValueBase;
}

namespace {
// The limit is inclusive: with 8 members a name is still scanned for, and from 9 on the index is
// used.
constexpr int kScannedMembers = 8;
}

int KJsonObject::scan(const QString& name) const
{
    for (int i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i).first == name)
            return i;
    }
    return -1;
}

// Indexes only the members added since the last call, with m_indexed counting those already done.
// It changes the index although it is const, so even a look-up writes to shared state.
void KJsonObject::catchUp() const
{
    // The index holds position + 1, so that 0 is "no such member".
    for (const int n = m_members.size(); m_indexed < n; ++m_indexed)
        m_index.insert(m_members.at(m_indexed).first, m_indexed + 1);
}

int KJsonObject::indexOf(const QString& name) const
{
    if (m_members.size() <= kScannedMembers)
        return scan(name);
    catchUp();
    // A missing name yields the default 0 and so -1, the same answer as scan gives.
    return m_index.value(name) - 1;
}

// Returns the value stored under the name, adding an empty one if there is none. Use the reference
// at once: a later append may move the members.
KJSVariant& KJsonObject::slot(const QString& name)
{
    if (m_members.size() <= kScannedMembers) {
        const int i = scan(name);
        if (i >= 0)
            return m_members[i].second;
        m_members.append(qMakePair(name, KJSVariant()));
        return m_members.last().second;
    }
    catchUp();
    // One look-up: the member's place, or a new entry for the member added now.
    int& position = m_index[name];
    if (position == 0) {
        m_members.append(qMakePair(name, KJSVariant()));
        // The index was complete before this member, so it can be counted as indexed right away.
        // Adding a tenth member sets both numbers to 10, and the return below reads index 9.
        position = m_indexed = m_members.size();
    }
    return m_members[position - 1].second;
}

// The name must not be present yet, as nothing checks it. With a duplicate, scan would find the
// first entry and the index the last.
void KJsonObject::append(const QString& name, KJSVariant&& value)
{
    m_members.append(qMakePair(name, std::move(value)));
}

const KJSVariant* KJsonObject::find(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_members.at(i).second;
}

int KJsonObject::size()
{
    return m_members.size();
}

int KJsonObject::getEntries(int count, KJSVariant* names, KJSVariant* values)
{
    // Writes at most count entries, so the arrays need no more room than that. Either array may be
    // null if it is not wanted.
    const int n = qMin(count, m_members.size());
    for (int i = 0; i < n; ++i) {
        if (names)
            names[i] = KJSVariant::fromString(m_members.at(i).first);
        if (values)
            values[i] = m_members.at(i).second;
    }
    return 0;
}

int KJsonObject::clear()
{
    m_members.clear();
    m_index.clear();
    // Reset together with the two containers; otherwise catchUp would skip new members and their
    // names would not be found.
    m_indexed = 0;
    return 0;
}

int KJsonObject::getKeys(QStringList& keys)
{
    // Adds to the list given and does not empty it first.
    for (const auto& member : qAsConst(m_members))
        keys.append(member.first);
    return 0;
}

bool KJsonObject::contains(const QString& name)
{
    return indexOf(name) >= 0;
}

HRESULT KJsonObject::getValue(const QString& name, VARIANT* out)
{
    const KJSVariant* value = find(name);
    if (!value || !out)
        return E_FAIL;
    // The copy is what moves out, so the member keeps its value. If the name is missing, out is
    // left untouched.
    KJSVariant copy(*value);
    copy.moveTo(out);
    return S_OK;
}

int KJsonObject::setValue(const QString& name, const KJSVariant& value)
{
    // Replacing a value keeps the member's place in the order; a new name goes to the end.
    slot(name) = value;
    return 0;
}

int KJsonObject::setValue(const QString& name, KJSVariant&& value)
{
    slot(name) = std::move(value);
    return 0;
}

void KJsonObject::setBool(const QString& name, bool value) { setValue(name, KJSVariant::fromBool(value)); }
void KJsonObject::setInt(const QString& name, qint32 value) { setValue(name, KJSVariant::fromInt(value)); }
void KJsonObject::setDouble(const QString& name, double value) { setValue(name, KJSVariant::fromDouble(value)); }
void KJsonObject::setString(const QString& name, const QString& value) { setValue(name, KJSVariant::fromString(value)); }
int KJsonObject::setVariant(const QString& name, const KJSVariant& value) { return setValue(name, value); }

bool KJsonObject::getBool(const QString& name, bool defaultValue)
{
    const KJSVariant* value = find(name);
    return value ? value->toBool(defaultValue) : defaultValue;
}

qint32 KJsonObject::getInt(const QString& name, qint32 defaultValue)
{
    const KJSVariant* value = find(name);
    return value ? value->toInt(defaultValue) : defaultValue;
}

double KJsonObject::getDouble(const QString& name, double defaultValue)
{
    const KJSVariant* value = find(name);
    return value ? value->toDouble(defaultValue) : defaultValue;
}

QString KJsonObject::getString(const QString& name, const QString& defaultValue)
{
    const KJSVariant* value = find(name);
    return value ? value->toText(defaultValue) : defaultValue;
}

HRESULT KJsonObject::getObject(const QString& name, IJSONValue** out)
{
    if (!out)
        return E_FAIL;
    *out = nullptr;
    const KJSVariant* value = find(name);
    if (!value || value->isEmptyOrNull())
        return E_FAIL;
    // toJsonValue may convert its argument in place, so it works on a copy and the stored member
    // stays unchanged. The interface returned carries its own reference, which the caller must
    // release.
    KJSVariant copy(*value);
    *out = KJSApiUtil::toJsonValue(copy);
    return *out ? S_OK : E_FAIL;
}

} // namespace orvlite
