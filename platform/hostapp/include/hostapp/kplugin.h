#pragma once

#include <QString>
#include <QVariantMap>

#include "hostapp_global.h"

// What the host knows about one plug-in: its name and its properties ("version", ...).
// Owned by the plug-in manager.
class HOSTAPP_API KPlugin
{
public:
    explicit KPlugin(const QString& name);

    QString name() const { return m_name; }

    // An invalid QVariant when the property is not set.
    QVariant getProp(const QString& name) const;
    void setProp(const QString& name, const QVariant& value);
    QVariantMap props() const { return m_props; }

private:
    QString m_name;
    QVariantMap m_props;
};
