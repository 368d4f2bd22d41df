/*
 * Notes each fetch and copies the scripted status and configurations into a queued answer.
 * Changing the script therefore affects only fetches made afterwards, not answers already under
 * way. Clearing the records leaves the script in place.
 */
#include <hostapp/kprivilegeresource.h>

#include <QJsonArray>

#include <hostapp/kpendinganswers.h>

KPrivilegeResource::KPrivilegeResource(QObject* parent) : QObject(parent) {}

KPrivilegeResource::~KPrivilegeResource() = default;

bool KPrivilegeResource::getQelminConfigAsync(const QString& configId, const QString& position, QObject* context,
                                              QelminConfigCallback callback, bool forceRefresh, int timeoutMs,
                                              const QVariantMap& extra, bool useCache)
{
    // Recorded before the callback check, so a fetch that is turned down also shows up in
    // requests().
    m_requests.append({configId, position, forceRefresh, timeoutMs, extra, useCache});
    if (!callback)
        return false;
    const QelminStatus status = static_cast<QelminStatus>(m_status);
    // Any status other than success goes out with an empty list, even when configurations are
    // scripted.
    const QList<QJsonObject> configs = status == QelminSuccess ? m_configs : QList<QJsonObject>();
    QObject* receiver = context ? context : this;
    // Bound to the receiver: a receiver deleted before the answer drops it.
    hostapp::postAnswer(receiver, [callback, status, configs]() { callback(status, configs); });
    return true;
}

void KPrivilegeResource::afterClickQelminInfo(const QJsonObject& info)
{
    m_clickedInfos.append(info);
}

void KPrivilegeResource::setConfigs(const QList<QJsonObject>& configs)
{
    m_configs = configs;
}

void KPrivilegeResource::setStatus(int status)
{
    m_status = status;
}

void KPrivilegeResource::loadScenario(const QJsonObject& scenario)
{
    // A value that is not a whole number reads as 0, which means success.
    if (scenario.contains(QLatin1String("status")))
        m_status = scenario.value(QLatin1String("status")).toInt();
    if (scenario.contains(QLatin1String("configs"))) {
        QList<QJsonObject> configs;
        const QJsonArray list = scenario.value(QLatin1String("configs")).toArray();
        for (const QJsonValue& item : list) {
            // Entries that are not objects are skipped, so [{}, 5, {}] gives two configurations. A
            // "configs" value that is not an array empties the list.
            if (item.isObject())
                configs.append(item.toObject());
        }
        m_configs = configs;
    }
}

void KPrivilegeResource::clearRecords()
{
    m_requests.clear();
    m_clickedInfos.clear();
}
