/*
 * Keeps a user's marker texts in the host configuration store; reading, writing and the presence
 * check all build their path through key(), so they meet at the same entry.
 */
#include "kenergymarkers.h"

#include <orvlite/kruntime.h>

namespace energytip {

const QString Markers::kLastEnergyValue = QStringLiteral("/LastEnergyValue");
const QString Markers::kPopValue = QStringLiteral("/PopValue");
const QString Markers::kHighLimitPop = QStringLiteral("/HighLimitPop");
const QString Markers::kMidLimitPop = QStringLiteral("/MidLimitPop");
const QString Markers::kLowLimitPop = QStringLiteral("/LowLimitPop");

Markers::Markers(const QString& userId) : m_userId(userId) {}

QString Markers::key(const QString& name) const
{
    // The marker names bring their own leading slash, so none is added: user id 42 with kPopValue
    // ends in "brisomel/42/PopValue".
    return orvlite::KRuntime::pluginPerfix() + QStringLiteral("brisomel/") + m_userId + name;
}

bool Markers::contains(const QString& name) const
{
    return orvlite::KRuntime::value(key(name)).isValid();
}

QString Markers::read(const QString& name) const
{
    return orvlite::KRuntime::value(key(name)).toString();
}

void Markers::write(const QString& name, const QString& text) const
{
    orvlite::KRuntime::setValue(key(name), text);
}

void Markers::setPopped(const QString& levelMarker, bool popped) const
{
    write(levelMarker, popped ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace energytip
