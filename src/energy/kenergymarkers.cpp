/*
 * Reads and writes the energy assistant's markers as texts in the host configuration store, under
 * keys that separate one user from another.
 */
#include "kenergymarkers.h"

#include <orvlite/kruntime.h>

const QString KEnergyMarkers::kLastEnergyValue = QStringLiteral("/LastEnergyValue");
const QString KEnergyMarkers::kPopValue = QStringLiteral("/PopValue");
const QString KEnergyMarkers::kHighLimitPop = QStringLiteral("/HighLimitPop");
const QString KEnergyMarkers::kMidLimitPop = QStringLiteral("/MidLimitPop");
const QString KEnergyMarkers::kLowLimitPop = QStringLiteral("/LowLimitPop");

KEnergyMarkers::KEnergyMarkers(const QString& userId) : m_userId(userId) {}

QString KEnergyMarkers::key(const QString& name) const
{
    // The marker name brings its own slash: user "42" and kPopValue give the prefix followed by
    // "brisomel/42/PopValue".
    return orvlite::KRuntime::pluginPerfix() + QStringLiteral("brisomel/") + m_userId + name;
}

bool KEnergyMarkers::contains(const QString& name) const
{
    // Tells a marker that was never written from one holding an empty text, which read() cannot.
    return orvlite::KRuntime::value(key(name)).isValid();
}

QString KEnergyMarkers::read(const QString& name) const
{
    return orvlite::KRuntime::value(key(name)).toString();
}

void KEnergyMarkers::write(const QString& name, const QString& text) const
{
    orvlite::KRuntime::setValue(key(name), text);
}

void KEnergyMarkers::setPopped(const QString& levelMarker, bool popped) const
{
    // Clearing writes "0" and keeps the key; isPopped() treats both "0" and a missing marker as
    // not popped.
    write(levelMarker, popped ? QStringLiteral("1") : QStringLiteral("0"));
}
