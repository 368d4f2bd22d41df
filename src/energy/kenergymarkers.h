#pragma once

#include <QString>

namespace energytip {

// The per-user markers of the energy assistant in the host configuration store, kept as
// texts under the plug-in prefix, "brisomel/", the user id and the marker name.
class Markers
{
public:
    static const QString kLastEnergyValue; // "/LastEnergyValue"
    static const QString kPopValue;        // "/PopValue"
    static const QString kHighLimitPop;    // "/HighLimitPop"
    static const QString kMidLimitPop;     // "/MidLimitPop"
    static const QString kLowLimitPop;     // "/LowLimitPop"

    explicit Markers(const QString& userId);

    QString key(const QString& name) const;
    bool contains(const QString& name) const;
    // Empty when the marker was never written.
    QString read(const QString& name) const;
    void write(const QString& name, const QString& text) const;

    bool isPopped(const QString& levelMarker) const { return read(levelMarker) == QLatin1String("1"); }
    void setPopped(const QString& levelMarker, bool popped) const;

private:
    QString m_userId;
};

} // namespace energytip
