#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The members every request record carries: "data", "source" and "ext".
inline QVariantMap requestParams(const QVariant& data, const QString& source, const QVariant& ext)
{
    QVariantMap params;
    params.insert(QStringLiteral("data"), data);
    params.insert(QStringLiteral("source"), source);
    params.insert(QStringLiteral("ext"), ext);
    return params;
}
