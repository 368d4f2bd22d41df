#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "hostapp_global.h"

// The host's data-collection service. This stand-in keeps the most recent events it is
// given (a ring of `capacity()` records, the oldest dropped first) so that tests and the
// host program can read them back while a long page stays bounded.
class HOSTAPP_API KDcInfoC : public QObject
{
    Q_OBJECT
public:
    struct GeneralEvent
    {
        QString name;
        QHash<QString, QString> params;
        int kind = 0;
        int level = 0;
        double probability = 0.0;
        bool immediate = false;
    };

    explicit KDcInfoC(QObject* parent = nullptr);
    ~KDcInfoC() override;

    virtual void postGeneralEvent(const QString& name, const QHash<QString, QString>& params, int kind, int level,
                                  double probability, bool immediate);

    static constexpr int capacity() { return 1000; }

    // Oldest first.
    QList<GeneralEvent> events() const;
    QList<GeneralEvent> events(const QString& name) const;
    void clearEvents();

private:
    QList<GeneralEvent> m_events;
};
