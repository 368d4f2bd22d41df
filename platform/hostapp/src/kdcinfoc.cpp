/*
 * Keeps posted events in memory, oldest first, up to a fixed capacity, and hands out copies of the
 * list, whole or filtered by name.
 */
#include "hostapp/kdcinfoc.h"

KDcInfoC::KDcInfoC(QObject* parent) : QObject(parent) {}

KDcInfoC::~KDcInfoC() = default;

void KDcInfoC::postGeneralEvent(const QString& name, const QHash<QString, QString>& params, int kind, int level,
                                double probability, bool immediate)
{
    // The oldest event makes room for the new one: with a capacity of 3, a fourth post leaves
    // events 2 to 4.
    if (m_events.size() >= capacity())
        m_events.removeFirst();
    m_events.append(GeneralEvent{name, params, kind, level, probability, immediate});
}

QList<KDcInfoC::GeneralEvent> KDcInfoC::events() const
{
    return m_events;
}

QList<KDcInfoC::GeneralEvent> KDcInfoC::events(const QString& name) const
{
    QList<GeneralEvent> matching;
    for (const GeneralEvent& event : m_events) {
        if (event.name == name)
            matching.append(event);
    }
    return matching;
}

void KDcInfoC::clearEvents()
{
    m_events.clear();
}
