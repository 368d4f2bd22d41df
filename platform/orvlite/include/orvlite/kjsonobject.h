#pragma once

#include <QHash>
#include <QVector>

#include <typeinfo>

#include <oleauto/kcomobject.h>

#include "jsonvalue.h"

namespace orvlite {

// The host's own JSON object: members in insertion order, reference counted. Names are
// indexed once looked up, so building and reading an object of n members takes time
// linear in n; an object only built and read in order never builds its index.
class ORVLITE_API KJsonObject : public oleauto::KComObject<IJSONValue>
{
public:
    KJsonObject();
    static KJsonObject* create() { return new KJsonObject; }
    // The object itself when it is the host's own, else null. Known by its exact type: one
    // comparison, where a failed dynamic_cast walks the whole class tree of the object
    // (an extension object handed to a page, most of a property read).
    static KJsonObject* of(IUnknown* object)
    {
        return object && typeid(*object) == typeid(KJsonObject) ? static_cast<KJsonObject*>(object) : nullptr;
    }

    int STDMETHODCALLTYPE size() override;
    int STDMETHODCALLTYPE getEntries(int count, KJSVariant* names, KJSVariant* values) override;
    int STDMETHODCALLTYPE clear() override;
    int STDMETHODCALLTYPE getKeys(QStringList& keys) override;
    bool STDMETHODCALLTYPE contains(const QString& name) override;
    HRESULT STDMETHODCALLTYPE getValue(const QString& name, VARIANT* out) override;
    int STDMETHODCALLTYPE setValue(const QString& name, const KJSVariant& value) override;
    // The same, taking the value over (no copy of its text or its array).
    int setValue(const QString& name, KJSVariant&& value);
    // Adds a member whose name the object does not have yet (the keys of a map, the own
    // names of a page object), without looking the name up.
    void append(const QString& name, KJSVariant&& value);
    // Room for this many members, for a caller that knows how many come.
    void reserve(int members) { m_members.reserve(members); }
    void STDMETHODCALLTYPE setBool(const QString& name, bool value) override;
    void STDMETHODCALLTYPE setInt(const QString& name, qint32 value) override;
    void STDMETHODCALLTYPE setDouble(const QString& name, double value) override;
    void STDMETHODCALLTYPE setString(const QString& name, const QString& value) override;
    int STDMETHODCALLTYPE setVariant(const QString& name, const KJSVariant& value) override;
    bool STDMETHODCALLTYPE getBool(const QString& name, bool defaultValue) override;
    qint32 STDMETHODCALLTYPE getInt(const QString& name, qint32 defaultValue) override;
    double STDMETHODCALLTYPE getDouble(const QString& name, double defaultValue) override;
    QString STDMETHODCALLTYPE getString(const QString& name, const QString& defaultValue) override;
    HRESULT STDMETHODCALLTYPE getObject(const QString& name, IJSONValue** out) override;

    // The members in their order, for the host's own readers: no copy of a name or value.
    const QVector<QPair<QString, KJSVariant>>& members() const { return m_members; }

protected:
    bool answers(REFIID riid) const override;

private:
    ~KJsonObject() override;
    int scan(const QString& name) const;
    // Brings the index up to the members added since it was last read.
    void catchUp() const;
    int indexOf(const QString& name) const;
    const KJSVariant* find(const QString& name) const;
    // The value of a name, appended (empty) when the name is new.
    KJSVariant& slot(const QString& name);

    QVector<QPair<QString, KJSVariant>> m_members;
    // name → position + 1 in m_members, for objects with more members than a scan reads
    // faster (most answers have a handful); made by the first look-up, which also brings
    // in the members added since (m_indexed of them are in)
    mutable QHash<QString, int> m_index;
    mutable int m_indexed = 0;
};

} // namespace orvlite
