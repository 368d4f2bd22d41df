#pragma once

// Scripted answers of the copilot service.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <sornavel/sornavelcontrol.h>

namespace sornavel {

struct ScriptedAnswer
{
    int delayMs = 0;
    QVariantMap values;
};

// How the service fails a method's requests (every `every`-th of them), as real services do.
struct Fault
{
    enum Kind {
        Silent,       // the answers after the first `after` never come
        Error,        // after `after` answers one error answer ends the request
        Double,       // every answer comes twice
        Reorder,      // the answers come in reverse order (the final one first)
        UnknownTask,  // every answer is preceded by a copy under a task id never given out
        AfterDestroy, // answers still reach the receiver after its channel was destroyed
    };
    Kind kind = Silent;
    int after = 0;
    int every = 1;
    QString errorCode;
    QString errorMessage;
};

struct Scenario
{
    // Answers per IPC method; a method listed with no answers is never answered.
    QHash<QString, QList<ScriptedAnswer>> methods;
    QVariantMap commonConfig;
    QVariantMap sceneConfig;
    // Faults per IPC method, and the channel kinds whose factory answers null.
    QHash<QString, Fault> faults;
    QSet<int> nullChannels; // ChannelKind values

    static bool parse(const QJsonObject& json, Scenario* out, QString* error);
};

} // namespace sornavel
