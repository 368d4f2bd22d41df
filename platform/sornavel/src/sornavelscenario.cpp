/*
 * Turns a scenario's JSON into the answers and config maps the service gives out. Scenario::parse
 * checks the top-level names, sends each scripted answer through parseAnswer and the two config
 * maps through parseMap, and stops at the first error. Results gather in a local Scenario that is
 * copied to *out only at the end, so a failed parse leaves the caller's object untouched.
 */
#include "sornavelscenario_p.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sornavel {
namespace {

// Answers false in every case, so a check can report and leave in one statement. The reason is
// lost when error is null.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

bool parseAnswer(const QString& method, int index, int count, const QJsonValue& value, ScriptedAnswer* out,
                 QString* error)
{
    const QString where = QStringLiteral("methods.%1[%2]").arg(method).arg(index);
    if (!value.isObject())
        return fail(error, where + QStringLiteral(": an answer must be an object"));
    // A copy, because delay and data are taken out of it; whatever other entries remain become the
    // answer's values unchanged.
    QJsonObject answer = value.toObject();

    const QJsonValue delay = answer.take(QStringLiteral("delay"));
    if (!delay.isUndefined()) {
        if (!delay.isDouble() || delay.toDouble() < 0 || delay.toDouble() > 3600000)
            return fail(error, where + QStringLiteral(": \"delay\" must be milliseconds between 0 and 3600000"));
        out->delayMs = delay.toInt();
    }

    // The payload is stored as bytes: an object or array as compact JSON, a text as its own UTF-8,
    // which need not be JSON at all. Missing or null data leaves the entry out.
    const QJsonValue data = answer.take(QStringLiteral("data"));
    out->values = answer.toVariantMap();
    if (data.isObject())
        out->values.insert(QStringLiteral("data"), QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    else if (data.isArray())
        out->values.insert(QStringLiteral("data"), QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    else if (data.isString())
        out->values.insert(QStringLiteral("data"), data.toString().toUtf8());
    else if (!data.isUndefined() && !data.isNull())
        return fail(error, where + QStringLiteral(": \"data\" must be an object, an array or a text"));

    if (!out->values.contains(QStringLiteral("error_code")))
        out->values.insert(QStringLiteral("error_code"), QString());
    if (!out->values.contains(QStringLiteral("error_message")))
        out->values.insert(QStringLiteral("error_message"), QString());
    // Only the last answer ends the message by default: of three answers, index 2 gets true and 0
    // and 1 get false. A value written in the scenario wins.
    if (!out->values.contains(QStringLiteral("msg_finished")))
        out->values.insert(QStringLiteral("msg_finished"), index == count - 1);
    return true;
}

bool parseMap(const QJsonObject& json, const QString& key, QVariantMap* out, QString* error)
{
    const QJsonValue value = json.value(key);
    // An absent map is no error and leaves *out alone, here the empty map of a fresh Scenario.
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return fail(error, QStringLiteral("\"%1\" must be an object").arg(key));
    *out = value.toObject().toVariantMap();
    return true;
}

} // namespace

bool Scenario::parse(const QJsonObject& json, Scenario* out, QString* error)
{
    // Any other name is refused, so a misspelt "method" is reported and not silently ignored.
    static const QStringList known = {QStringLiteral("methods"), QStringLiteral("common_config"),
                                      QStringLiteral("scene_config")};
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (!known.contains(it.key()))
            return fail(error, QStringLiteral("unknown entry \"%1\"").arg(it.key()));
    }

    Scenario parsed;
    const QJsonValue methods = json.value(QStringLiteral("methods"));
    if (!methods.isUndefined() && !methods.isObject())
        return fail(error, QStringLiteral("\"methods\" must be an object"));
    const QJsonObject methodMap = methods.toObject();
    for (auto it = methodMap.constBegin(); it != methodMap.constEnd(); ++it) {
        if (!it.value().isArray())
            return fail(error, QStringLiteral("methods.%1 must be a list of answers").arg(it.key()));
        const QJsonArray answers = it.value().toArray();
        QList<ScriptedAnswer> list;
        for (int i = 0; i < answers.size(); ++i) {
            ScriptedAnswer answer;
            if (!parseAnswer(it.key(), i, answers.size(), answers.at(i), &answer, error))
                return false;
            list.append(answer);
        }
        // An empty list is stored as well. The service looks for the key, so such a method does
        // not fall back to the built-in answers.
        parsed.methods.insert(it.key(), list);
    }
    if (!parseMap(json, QStringLiteral("common_config"), &parsed.commonConfig, error)
        || !parseMap(json, QStringLiteral("scene_config"), &parsed.sceneConfig, error))
        return false;

    *out = parsed;
    return true;
}

} // namespace sornavel
