/*
 * Turns a JSON object into a Scenario: scripted answers per method, two configuration maps and the
 * faults to apply. Scenario::parse checks the top-level keys, then hands each section to a helper;
 * the helpers share one convention, true on success, otherwise false with a message saying which
 * entry was refused. Everything is gathered in a local Scenario and copied to the caller's object
 * after the last check, so a refused input leaves that object as it was. Unknown keys are refused
 * at the top level and among the faults, while extra keys of a scripted answer are passed on as
 * its values.
 */
#include "sornavelscenario_p.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sornavel {
namespace {

// Returns false in every case, so a check can report and leave in one statement. A null error
// pointer loses the message but not the failure.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Whatever keys the answer object has, apart from "delay" and "data", become its values unchanged.
// The index and count serve the error text and the default of "msg_finished".
bool parseAnswer(const QString& method, int index, int count, const QJsonValue& value, ScriptedAnswer* out,
                 QString* error)
{
    const QString where = QStringLiteral("methods.%1[%2]").arg(method).arg(index);
    if (!value.isObject())
        return fail(error, where + QStringLiteral(": an answer must be an object"));
    QJsonObject answer = value.toObject();

    // take() rather than value(): the key has to leave the object before the rest is copied into
    // the values, or the delay would be sent as part of the answer.
    const QJsonValue delay = answer.take(QStringLiteral("delay"));
    if (!delay.isUndefined()) {
        if (!delay.isDouble() || delay.toDouble() < 0 || delay.toDouble() > 3600000)
            return fail(error, where + QStringLiteral(": \"delay\" must be milliseconds between 0 and 3600000"));
        out->delayMs = delay.toInt();
    }

    // "data" ends up as bytes whatever its JSON form, as in the built-in answers: {"a":1} becomes
    // its compact JSON text and a plain text becomes its UTF-8 bytes. Absent or null leaves the
    // values without a "data" key; a number or a boolean is refused.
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

    // The defaults fill gaps only, so a script that sets one of these three keys keeps its own
    // value.
    if (!out->values.contains(QStringLiteral("error_code")))
        out->values.insert(QStringLiteral("error_code"), QString());
    if (!out->values.contains(QStringLiteral("error_message")))
        out->values.insert(QStringLiteral("error_message"), QString());
    // Unless the script says otherwise, the last answer ends the request: of three answers,
    // indexes 0 and 1 get false and index 2 gets true.
    if (!out->values.contains(QStringLiteral("msg_finished")))
        out->values.insert(QStringLiteral("msg_finished"), index == count - 1);
    return true;
}

// An absent key is a success that leaves *out untouched, so the configuration maps are optional
// and stay empty.
bool parseMap(const QJsonObject& json, const QString& key, QVariantMap* out, QString* error)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return fail(error, QStringLiteral("\"%1\" must be an object").arg(key));
    *out = value.toObject().toVariantMap();
    return true;
}

const QHash<QString, ChannelKind>& channelKinds()
{
    static const QHash<QString, ChannelKind> kinds = {{QStringLiteral("session"), ChannelKind::Session},
                                                      {QStringLiteral("request"), ChannelKind::Request},
                                                      {QStringLiteral("msg_history"), ChannelKind::MsgHistory},
                                                      {QStringLiteral("instruction_center"),
                                                       ChannelKind::InstructionCenter}};
    return kinds;
}

// An absent key keeps what *out already holds, which for a fresh Fault is 0 for "after" and 1 for
// "every".
bool parseCount(const QJsonObject& fault, const QString& key, int least, int* out, const QString& where,
                QString* error)
{
    const QJsonValue value = fault.value(key);
    if (value.isUndefined())
        return true;
    const double n = value.toDouble(-1);
    // The range is tested before int(n) is evaluated, because converting a double that does not
    // fit an int is undefined. The last test refuses fractions: 2.5 differs from int(2.5), which
    // is 2.
    if (!value.isDouble() || n < least || n > 1000000 || n != int(n))
        return fail(error, QStringLiteral("%1: \"%2\" must be a whole number from %3 on").arg(where, key).arg(least));
    *out = int(n);
    return true;
}

bool parseFault(const QString& method, const QJsonValue& value, Fault* out, QString* error)
{
    static const QHash<QString, Fault::Kind> kinds = {
        {QStringLiteral("silent"), Fault::Silent},       {QStringLiteral("error"), Fault::Error},
        {QStringLiteral("double"), Fault::Double},       {QStringLiteral("reorder"), Fault::Reorder},
        {QStringLiteral("unknown_task"), Fault::UnknownTask}, {QStringLiteral("after_destroy"), Fault::AfterDestroy}};
    static const QStringList known = {QStringLiteral("fault"), QStringLiteral("after"), QStringLiteral("every"),
                                      QStringLiteral("error_code"), QStringLiteral("error_message")};
    const QString where = QStringLiteral("faults.methods.%1").arg(method);
    if (!value.isObject())
        return fail(error, where + QStringLiteral(" must be an object"));
    const QJsonObject fault = value.toObject();
    // Refusing unknown keys brings a misspelt "evry" to light instead of quietly leaving the count
    // at its default.
    for (auto it = fault.constBegin(); it != fault.constEnd(); ++it) {
        if (!known.contains(it.key()))
            return fail(error, QStringLiteral("%1: unknown entry \"%2\"").arg(where, it.key()));
    }
    // A missing or non-text "fault" reads as an empty text, which is not in the table, so the
    // entry is mandatory.
    const auto kind = kinds.constFind(fault.value(QStringLiteral("fault")).toString());
    if (kind == kinds.constEnd())
        return fail(error, where + QStringLiteral(": \"fault\" must be one of silent, error, double, reorder, "
                                                  "unknown_task, after_destroy"));
    out->kind = *kind;
    // "every" starts at 1 because ServicePrivate::submit takes a remainder by it, and zero would
    // be a division by zero.
    if (!parseCount(fault, QStringLiteral("after"), 0, &out->after, where, error)
        || !parseCount(fault, QStringLiteral("every"), 1, &out->every, where, error))
        return false;
    for (const QString& key : {QStringLiteral("error_code"), QStringLiteral("error_message")}) {
        if (fault.contains(key) && !fault.value(key).isString())
            return fail(error, QStringLiteral("%1: \"%2\" must be a text").arg(where, key));
    }
    // Non-text values were refused above, so the defaults stand in for absent keys only; an
    // explicit empty text is kept.
    out->errorCode = fault.value(QStringLiteral("error_code")).toString(QStringLiteral("E_FAULT"));
    out->errorMessage = fault.value(QStringLiteral("error_message")).toString(QStringLiteral("the service failed"));
    return true;
}

// Fills *out as it goes and can leave it half filled on failure, which is harmless only because
// parse passes its local Scenario.
bool parseFaults(const QJsonValue& value, Scenario* out, QString* error)
{
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return fail(error, QStringLiteral("\"faults\" must be an object"));
    const QJsonObject faults = value.toObject();
    for (auto it = faults.constBegin(); it != faults.constEnd(); ++it) {
        if (it.key() != QLatin1String("methods") && it.key() != QLatin1String("null_channels"))
            return fail(error, QStringLiteral("faults: unknown entry \"%1\"").arg(it.key()));
    }
    const QJsonValue channels = faults.value(QStringLiteral("null_channels"));
    if (!channels.isUndefined() && !channels.isArray())
        return fail(error, QStringLiteral("faults.null_channels must be a list of channel kinds"));
    // With no "null_channels" entry toArray() gives an empty array and the loop does not run. A
    // kind named twice is held once, as the target is a set.
    for (const QJsonValue& name : channels.toArray()) {
        const auto kind = channelKinds().constFind(name.toString());
        if (kind == channelKinds().constEnd())
            return fail(error, QStringLiteral("faults.null_channels: a channel kind is one of session, request, "
                                              "msg_history, instruction_center"));
        out->nullChannels.insert(int(*kind));
    }
    const QJsonValue methods = faults.value(QStringLiteral("methods"));
    if (!methods.isUndefined() && !methods.isObject())
        return fail(error, QStringLiteral("faults.methods must be an object"));
    const QJsonObject methodMap = methods.toObject();
    for (auto it = methodMap.constBegin(); it != methodMap.constEnd(); ++it) {
        Fault fault;
        if (!parseFault(it.key(), it.value(), &fault, error))
            return false;
        out->faults.insert(it.key(), fault);
    }
    return true;
}

} // namespace

bool Scenario::parse(const QJsonObject& json, Scenario* out, QString* error)
{
    static const QStringList known = {QStringLiteral("methods"), QStringLiteral("common_config"),
                                      QStringLiteral("scene_config"), QStringLiteral("faults")};
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (!known.contains(it.key()))
            return fail(error, QStringLiteral("unknown entry \"%1\"").arg(it.key()));
    }

    // Collects the result until every section has passed; writing to *out directly would expose a
    // partly read scenario.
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
        // An empty list is stored too. Its presence matters: submit gives a listed method with no
        // answers an empty plan, while a method not listed gets the built-in one.
        parsed.methods.insert(it.key(), list);
    }
    // The chain stops at the first failure, so the message reported belongs to the first section
    // refused.
    if (!parseMap(json, QStringLiteral("common_config"), &parsed.commonConfig, error)
        || !parseMap(json, QStringLiteral("scene_config"), &parsed.sceneConfig, error)
        || !parseFaults(json.value(QStringLiteral("faults")), &parsed, error))
        return false;

    *out = parsed;
    return true;
}

} // namespace sornavel
