#pragma once

// What the scenario's sections share: reading a control's arguments, the application.

#include <QJsonObject>
#include <QVariant>

#include <hostapp/kcoreapplication.h>

namespace kscenario {

inline QString argText(const QVariantList& a, int i)
{
    return i < a.size() ? a.at(i).toString() : QString();
}

inline QVariantMap argMap(const QVariantList& a, int i)
{
    return i < a.size() ? a.at(i).toMap() : QVariantMap();
}

inline QJsonObject argObject(const QVariantList& a, int i)
{
    return QJsonObject::fromVariantMap(argMap(a, i));
}

inline KCoreApplication* app()
{
    return KCoreApplication::coreInstance();
}

} // namespace kscenario
