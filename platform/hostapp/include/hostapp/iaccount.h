#pragma once

#include <functional>

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QObject;

// One privilege of an account. The id is empty when the account does not hold it; an
// expiry of -1 seconds since the epoch means it never expires.
struct KPrivilegeInfo
{
    QString id;
    qint64 total = 0;
    qint64 consumed = 0;
    QDateTime expiry = QDateTime::fromSecsSinceEpoch(-1);
};

// Answer of a privilege query, by privilege name.
using KPrivilegeInfoMap = QMap<QString, KPrivilegeInfo>;
// Called with the context object the query was given and the answer.
using KPrivilegeQueryCallback = std::function<void(QObject*, const KPrivilegeInfoMap&)>;

// What changed in a notification of the account service.
struct KPrivilegeChange
{
    QString name;
    QString id;
};
using KPrivilegeChangeList = QList<KPrivilegeChange>;

// The privilege service of an account.
class IPrivilegeService
{
public:
    virtual ~IPrivilegeService() = default;
    // Answers once, later, on the context object's thread; not at all when the context
    // object is gone by then.
    virtual void queryPrivilegesAsync(const QStringList& names, QObject* context,
                                      KPrivilegeQueryCallback callback) = 0;
};

// A signed-in account of the host.
class IAccount
{
public:
    virtual ~IAccount() = default;
    virtual QString userId() const = 0;
    // Null when the account offers no privilege service.
    virtual IPrivilegeService* privilegeService() = 0;
};

Q_DECLARE_METATYPE(KPrivilegeChange)
Q_DECLARE_METATYPE(KPrivilegeChangeList)
