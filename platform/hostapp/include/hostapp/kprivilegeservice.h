#pragma once

#include <QJsonObject>
#include <QObject>

#include "hostapp_global.h"
#include "iaccount.h"

// Stand-in privilege service: answers queries from scripted records.
class HOSTAPP_API KPrivilegeService : public QObject, public IPrivilegeService
{
    Q_OBJECT
public:
    explicit KPrivilegeService(QObject* parent = nullptr);
    ~KPrivilegeService() override;

    // The answer holds the scripted records of the names asked for; names without a
    // record are absent from it.
    void queryPrivilegesAsync(const QStringList& names, QObject* context, KPrivilegeQueryCallback callback) override;

    void setPrivilege(const QString& name, const KPrivilegeInfo& info);
    void removePrivilege(const QString& name);
    void clearPrivileges();
    KPrivilegeInfoMap privileges() const { return m_privileges; }

    // {name: {"id": text, "total": number or decimal text, "consumed": number or decimal
    // text, "expiry": seconds since the epoch (-1 never)}}; replaces all records.
    void loadScenario(const QJsonObject& privileges);
    static KPrivilegeInfo privilegeFromJson(const QJsonObject& record);

    // The name lists of the queries so far.
    QList<QStringList> queries() const { return m_queries; }
    void clearRecords() { m_queries.clear(); }

private:
    KPrivilegeInfoMap m_privileges;
    QList<QStringList> m_queries;
};
