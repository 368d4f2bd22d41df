/*
 * Keeps a map of named privileges and answers queries about them asynchronously. Single entries
 * are set or removed by hand, or a whole set is loaded from JSON, which replaces what was there. A
 * query is recorded first, then answered from the map as it stands at that moment, and the result
 * reaches the callback through hostapp::postAnswer.
 */
#include <hostapp/kprivilegeservice.h>

#include <hostapp/kpendinganswers.h>

#include <QJsonValue>

namespace {

// Whole numbers from JSON: numbers, or decimal texts for values beyond a double's
// exact range.
qint64 wholeNumber(const QJsonValue& value, qint64 fallback)
{
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        // The whole trimmed text must be a number: " 42 " gives 42, while "42x" gives the
        // fallback.
        return ok ? n : fallback;
    }
    if (value.isDouble())
        return value.toVariant().toLongLong();
    return fallback;
}

} // namespace

KPrivilegeService::KPrivilegeService(QObject* parent) : QObject(parent) {}

KPrivilegeService::~KPrivilegeService() = default;

void KPrivilegeService::queryPrivilegesAsync(const QStringList& names, QObject* context,
                                             KPrivilegeQueryCallback callback)
{
    // Recorded before the callback check, so a query without a callback still appears in the
    // record.
    m_queries.append(names);
    if (!callback)
        return;
    KPrivilegeInfoMap answer;
    for (const QString& name : names) {
        const auto it = m_privileges.constFind(name);
        // An unknown name is left out of the answer rather than given an empty entry, so callers
        // must check for it.
        if (it != m_privileges.cend())
            answer.insert(name, it.value());
    }
    QObject* receiver = context ? context : this;
    hostapp::postAnswer(receiver, [receiver, callback, answer]() { callback(receiver, answer); });
}

void KPrivilegeService::setPrivilege(const QString& name, const KPrivilegeInfo& info)
{
    m_privileges.insert(name, info);
}

void KPrivilegeService::removePrivilege(const QString& name)
{
    m_privileges.remove(name);
}

void KPrivilegeService::clearPrivileges()
{
    m_privileges.clear();
}

KPrivilegeInfo KPrivilegeService::privilegeFromJson(const QJsonObject& record)
{
    KPrivilegeInfo info;
    info.id = record.value(QLatin1String("id")).toString();
    info.total = wholeNumber(record.value(QLatin1String("total")), 0);
    info.consumed = wholeNumber(record.value(QLatin1String("consumed")), 0);
    // A missing expiry becomes -1, one second before the Unix epoch: a valid date in the past, not
    // a null one.
    info.expiry = QDateTime::fromSecsSinceEpoch(wholeNumber(record.value(QLatin1String("expiry")), -1));
    return info;
}

void KPrivilegeService::loadScenario(const QJsonObject& privileges)
{
    m_privileges.clear();
    // A value that is no JSON object reads as an empty one, so its name is still stored, with zero
    // counts.
    for (auto it = privileges.constBegin(); it != privileges.constEnd(); ++it)
        m_privileges.insert(it.key(), privilegeFromJson(it.value().toObject()));
}
