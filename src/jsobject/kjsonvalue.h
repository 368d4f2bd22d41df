#pragma once

#include <QMap>
#include <QVariantMap>
#include <QVector>

#include <orvlite/jsonvalue.h>

#include "kjcunknownwarp.h"

// The module's JSON object, through which results such as {"task_id": ...} reach
// JavaScript. Names are kept in name order; values in a list of (name, value) pairs in
// order of first insertion, the map pointing at each member's value.
class KJSONValue : public KJCUnknownWarp<IJSONValue>
{
public:
    KJSONValue();
    // A new object (one reference) holding the map's members, nested maps and lists included.
    static KJSONValue* fromMap(const QVariantMap& map);

    int STDMETHODCALLTYPE size() override;
    int STDMETHODCALLTYPE getEntries(int count, KJSVariant* names, KJSVariant* values) override;
    int STDMETHODCALLTYPE clear() override;
    int STDMETHODCALLTYPE getKeys(QStringList& keys) override;
    bool STDMETHODCALLTYPE contains(const QString& name) override;
    HRESULT STDMETHODCALLTYPE getValue(const QString& name, VARIANT* out) override;
    int STDMETHODCALLTYPE setValue(const QString& name, const KJSVariant& value) override;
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

protected:
    ~KJSONValue() override;
    bool answers(REFIID riid) const override;

private:
    const KJSVariant* find(const QString& name) const;

    QMap<QString, int> m_positions;
    int m_count = 0;
    QVector<KJSVariant> m_items;
};
