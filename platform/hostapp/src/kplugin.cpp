/*
 * Holds a plugin's name and properties; an unset property reads as an invalid variant.
 */
#include <hostapp/kplugin.h>

KPlugin::KPlugin(const QString& name) : m_name(name) {}

QVariant KPlugin::getProp(const QString& name) const
{
    return m_props.value(name);
}

void KPlugin::setProp(const QString& name, const QVariant& value)
{
    m_props.insert(name, value);
}
