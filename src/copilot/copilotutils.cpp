/*
 * Builds the platform, scene and session parts of copilot requests and unpacks the results that
 * come back over IPC. Session helpers ask the host's copilot manager, fetched anew for each query,
 * and fall back to fixed values when there is none, so a request can still be built. Scene lookups
 * also write a state record, whether or not a manager was found. On the way back, checkIpcResult
 * tells success from failure and ipcResultData turns the raw answer bytes into values a page can
 * use.
 */
#include "copilotutils.h"

#include <cerrno>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <hostapp/kcoreapplication.h>
#include <orvlite/kjsapiutil.h>

#include "client/aicopilotutils.h"
#include "client/kjsonreader.h"
#include "host/kailog.h"

namespace copilotutils {

namespace {

QJsonObject sceneToJson(const SessionScene& scene)
{
    return QJsonObject{{QStringLiteral("type"), scene.type}, {QStringLiteral("symbol"), scene.symbol}};
}

// An answer's "data" bytes as the page gets them: an object as an object, an array as an
// array, anything else as its text, every character kept (QString::fromUtf8 alone would
// drop a U+FEFF at the start as a byte-order mark). Text that opens like JSON (after such
// marks) but does not parse is worth a warning; plain text is not.
QVariant answerData(const QByteArray& bytes)
{
    QJsonParseError error{};
    // Validity is the test, not the kind of value: a document that is just null still gives a
    // valid variant and is returned as parsed.
    const QVariant value = jsonreader::read(bytes, &error);
    if (value.isValid())
        return value;
    int at = 0;
    // Steps over every leading mark, three bytes each, since fromUtf8 would drop one at the start;
    // fromRawData only wraps the bytes, so no copy is made per round.
    while (QByteArray::fromRawData(bytes.constData() + at, bytes.size() - at).startsWith("\xEF\xBB\xBF"))
        at += 3;
    const QString rest = QString::fromUtf8(bytes.constData() + at, bytes.size() - at);
    const QString trimmed = rest.trimmed();
    // Puts back as many marks as were skipped: two marks before "hi" give at = 6, so two U+FEFF
    // characters and then "hi". The untrimmed rest is used, which keeps outer white space; trimmed
    // serves only the test below.
    const QString text = QString(at / 3, QChar(0xFEFF)) + rest;
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        ailog::warning(QStringLiteral("copilotutils::ipcResultData"),
                       QStringLiteral("data is malformed json (%1 at offset %2), delivered as text")
                           .arg(error.errorString())
                           .arg(error.offset));
    }
    return text;
}

QJsonArray scenesToJson(const QList<SessionScene>& scenes)
{
    QJsonArray array;
    for (const SessionScene& scene : scenes)
        array.append(sceneToJson(scene));
    return array;
}

// The state record's text keeps each scene's members in their documented order,
// "type" then "symbol" (a JSON object would sort them).
QString scenesRecordText(const QList<SessionScene>& scenes)
{
    QStringList items;
    for (const SessionScene& scene : scenes) {
        // The symbol goes through a one-element array to get JSON escaping for a bare string: a"b
        // is written as ["a\"b"], and cutting the first and last byte leaves "a\"b" with its
        // quotes.
        const QByteArray quoted = QJsonDocument(QJsonArray{scene.symbol}).toJson(QJsonDocument::Compact);
        const QString symbol = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        items.append(QStringLiteral("{\"type\":%1,\"symbol\":%2}").arg(QString::number(scene.type), symbol));
    }
    // No scenes give "[]", which is still valid JSON.
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

QString createCompactUuid()
{
    // QUuid's text has 38 characters; taking out two braces and four hyphens leaves the 32 digits.
    // The pattern is static so that it is built once.
    static const QRegularExpression separators(QStringLiteral("\\{|\\}|\\-"));
    return QUuid::createUuid().toString().remove(separators).toUpper();
}

QString productName()
{
    return QStringLiteral("ZEL");
}

QString defaultClientType()
{
    return QStringLiteral("zel-pc");
}

QString componentName()
{
    return QCoreApplication::applicationName();
}

void fillPlatformInfo(QJsonObject& object)
{
    object.insert(QStringLiteral("product"), productName());
    object.insert(QStringLiteral("client_type"), defaultClientType());
    object.insert(QStringLiteral("component"), componentName());
}

void fillPlatformInfoWithClientTypes(const QStringList& clientTypes, QJsonObject& object)
{
    object.insert(QStringLiteral("product"), productName());
    object.insert(QStringLiteral("client_types"), QJsonArray::fromStringList(clientTypes));
    object.insert(QStringLiteral("component"), componentName());
}

void fillPlatformInfoDefaults(QVariantMap& map)
{
    // Presence decides, not content: a key holding an empty or null value counts as there and is
    // kept.
    if (!map.contains(QStringLiteral("product")))
        map.insert(QStringLiteral("product"), productName());
    if (!map.contains(QStringLiteral("client_type")))
        map.insert(QStringLiteral("client_type"), defaultClientType());
    if (!map.contains(QStringLiteral("component")))
        map.insert(QStringLiteral("component"), componentName());
}

QStringList clientTypeNames(const QList<int>& codes)
{
    // The position in this list is the code, so the order must not change. Codes 0, 7, 2 give
    // "zel-pc" and "zel-ios"; 7 is skipped, and the result can be shorter than the input.
    static const QStringList names = {QStringLiteral("zel-pc"), QStringLiteral("zel-android"),
                                      QStringLiteral("zel-ios"), QStringLiteral("zel-mac")};
    QStringList result;
    for (int code : codes) {
        if (code >= 0 && code < names.size())
            result.append(names.at(code));
    }
    return result;
}

ICopilotManager* copilotManager()
{
    if (!QCoreApplication::instance())
        return nullptr;
    KCoreApplication* app = KCoreApplication::coreInstance();
    return app ? app->getCopilotManager() : nullptr;
}

QList<SessionScene> getSessionScenes(const QString& copilotId)
{
    ICopilotManager* manager = copilotManager();
    // Taken before anything else can overwrite it.
    const int lastError = errno;
    // A missing manager and a copilot without scenes both give an empty list; only the record's
    // success flag tells them apart.
    const QList<SessionScene> scenes = manager ? manager->getSessionScenes(copilotId) : QList<SessionScene>();

    CopilotStateRecord record;
    record.method = QStringLiteral("`anonymous-namespace'::getSessionScenes");
    record.copilotId = copilotId;
    record.success = manager != nullptr;
    record.data = scenesRecordText(scenes);
    if (!manager) {
        record.errorCode = QString::number(lastError);
        record.errorMessage = QStringLiteral("copilotManager is null");
    }
    AICopilotUtils::recordCopilotState(record);
    return scenes;
}

QJsonArray getSessionScenesJson(const QString& copilotId)
{
    return scenesToJson(getSessionScenes(copilotId));
}

int getSessionType(const QString& copilotId)
{
    ICopilotManager* manager = copilotManager();
    return manager ? manager->getSessionType(copilotId) : 0;
}

QJsonObject buildSessionListRequest(const QJsonObject& request, const QString& copilotId)
{
    // Works on a copy, so the caller's request is unchanged; values it already had for "sess_type"
    // and "scenes" are replaced.
    QJsonObject object = request;
    object.insert(QStringLiteral("sess_type"), getSessionType(copilotId));
    object.insert(QStringLiteral("scenes"), getSessionScenesJson(copilotId));

    ICopilotManager* manager = copilotManager();
    // Without a manager the request carries type 0, no scenes and the default client type. With a
    // manager that reports no known codes, the list is empty instead; the default does not step
    // in.
    const QStringList clientTypes =
        manager ? clientTypeNames(manager->getClientTypes(copilotId)) : QStringList{defaultClientType()};

    // Starts from the caller's platform information, so members other than the three filled in
    // next survive.
    QJsonObject platformInfo = object.value(QStringLiteral("platform_info")).toObject();
    fillPlatformInfoWithClientTypes(clientTypes, platformInfo);
    object.insert(QStringLiteral("platform_info"), platformInfo);
    return object;
}

bool checkIpcResult(const mirelo::VIraduzuIpcResult& result, QString* errorCode, QString* errorMessage)
{
    const QString code = result.values.value(QStringLiteral("error_code")).toString();
    // Only an empty text means success. A code of "0" would count as a failure, and on success the
    // outputs are left as they were, not cleared.
    if (code.isEmpty())
        return true;
    if (errorCode)
        *errorCode = code;
    if (errorMessage)
        *errorMessage = result.values.value(QStringLiteral("error_message")).toString();
    return false;
}

// The map is taken by value: the caller's own map stays as it is and the merged one is returned.
QVariantMap ipcResultData(const mirelo::VIraduzuIpcResult& result, QVariantMap map)
{
    for (auto it = result.values.constBegin(); it != result.values.constEnd(); ++it) {
        if (it.key() == QLatin1String("data"))
            map.insert(it.key(), answerData(it.value().toByteArray()));
        else
            map.insert(it.key(), it.value());
    }
    return map;
}

} // namespace copilotutils
