#pragma once

// Scripted answers of the copilot service.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace sornavel {

struct ScriptedAnswer
{
    int delayMs = 0;
    QVariantMap values;
};

struct Scenario
{
    // Answers per IPC method; a method listed with no answers is never answered.
    QHash<QString, QList<ScriptedAnswer>> methods;
    QVariantMap commonConfig;
    QVariantMap sceneConfig;

    static bool parse(const QJsonObject& json, Scenario* out, QString* error);
};

} // namespace sornavel
