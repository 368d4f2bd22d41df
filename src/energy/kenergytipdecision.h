#pragma once

#include <QString>
#include <QVariantMap>

#include <hostapp/iaccount.h>

#include "kenergyconfig.h"
#include "kenergymarkers.h"

namespace energytip {

// The energy figures of the last evaluation, which the usage data reports.
struct State
{
    qint64 m_consumedEnergy = 0;
    qint64 m_totalEnergy = 0;
    QString m_energyRatioText;

    // Total minus consumed, never negative: an overdrawn or empty quota has nothing left.
    qint64 remainingEnergy() const;
};

// Remaining share 1 - consumed / total, bounded to 0 below and raised to 0.01 when a
// small positive rest would round to 0%. A total of 0 or less has no share left: 0.
double remainingRatio(qint64 total, qint64 consumed);
// r as a whole percentage with a percent sign, e.g. "37%".
QString ratioText(double ratio);
// 2 at or below "shortage", 1 at or below "nervous", else 0.
int energyStatus(double ratio, const QVariantMap& stateSpace);
// Expired when the expiry is set (not -1 seconds) and not later than now.
bool isExpired(const KPrivilegeInfo& privilege, qint64 nowSecs);
// The privilege that makes the widget unnecessary in this application, or empty.
QString componentPrivilegeName(const QString& appName);

// The privilege names asked of the account, in order.
QStringList queriedPrivilegeNames();

// Decides, for one privilege answer, what the page should show: the state map without
// its usage data. Reads and writes the markers.
class Decision
{
public:
    Decision(const Config& config, const Markers& markers);

    struct Outcome
    {
        QVariantMap map;
        // False when the widget stays hidden ({"showWidget": false} only).
        bool evaluated = false;
    };

    // pageAsked: the hover form for a page request; otherwise the pop decision of a
    // notification. The state is updated when the points privilege is usable.
    Outcome evaluate(const KPrivilegeInfoMap& privileges, int showSwitch, const QString& appName,
                     bool pageAsked, qint64 nowSecs, State& state) const;

private:
    void resetAfterRecharge(double ratio, bool increased) const;
    void applyHoverTip(QVariantMap& map, const State& state, QString& btnText) const;
    void applyPopDecision(QVariantMap& map, double ratio, bool increased, QString& btnText) const;

    const Config& m_config;
    const Markers& m_markers;
};

} // namespace energytip
