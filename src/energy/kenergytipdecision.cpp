/*
 * Turns one privilege answer into the state map for the page. Decision::evaluate first rules out
 * the cases where the widget stays hidden, then compares the points total with the stored one to
 * notice a recharge, fills the caller's State and derives ratio and status. After a recharge the
 * pop markers are cleared before the map receives either the hover tip or a pop. Because pops and
 * the last total live in the markers, the result depends on earlier evaluations as well as on the
 * arguments.
 */
#include "kenergytipdecision.h"

#include <limits>

#include <QStringList>

namespace energytip {

namespace {

QVariantMap hiddenWidget()
{
    return {{QStringLiteral("showWidget"), false}};
}

} // namespace

qint64 State::remainingEnergy() const
{
    // Past this check the total is positive and larger than the consumption, so only a negative
    // consumption can still overflow the subtraction.
    if (m_totalEnergy <= 0 || m_consumedEnergy >= m_totalEnergy)
        return 0;
    // A negative consumption (a refund) adds to the rest; saturate instead of overflowing.
    const qint64 max = std::numeric_limits<qint64>::max();
    // The sum cannot overflow because the consumption is negative here. With a consumption of -10,
    // a total above max - 10 saturates.
    if (m_consumedEnergy < 0 && m_totalEnergy > max + m_consumedEnergy)
        return max;
    return m_totalEnergy - m_consumedEnergy;
}

double remainingRatio(qint64 total, qint64 consumed)
{
    if (total <= 0)
        return 0;
    // There is no upper bound: a refund of 100 on a total of 1000 gives 1.1. Consuming 995 of 1000
    // leaves 0.005, which is raised to 0.01 and so reads "1%"; consuming 1200 gives -0.2, which
    // becomes 0.
    double ratio = 1.0 - double(consumed) / double(total);
    if (ratio > 0 && ratio <= 0.01)
        ratio = 0.01;
    if (ratio <= 0)
        ratio = 0;
    return ratio;
}

QString ratioText(double ratio)
{
    return QString::number(ratio * 100, 'f', 0) + QLatin1Char('%');
}

int energyStatus(double ratio, const QVariantMap& stateSpace)
{
    // The smaller limit must be tested first, or a shortage would be reported as status 1. A limit
    // missing from the map reads as 0 and then matches only a ratio of 0.
    if (ratio <= stateSpace.value(QStringLiteral("shortage")).toDouble())
        return 2;
    if (ratio <= stateSpace.value(QStringLiteral("nervous")).toDouble())
        return 1;
    return 0;
}

bool isExpired(const KPrivilegeInfo& privilege, qint64 nowSecs)
{
    // An expiry that was never set counts as "never expires".
    const qint64 expiry = privilege.expiry.isValid() ? privilege.expiry.toSecsSinceEpoch() : -1;
    return expiry != -1 && expiry <= nowSecs;
}

QString componentPrivilegeName(const QString& appName)
{
    const QString name = appName.toLower();
    if (name == QLatin1String("zel"))
        return QStringLiteral("ai_dom_zel");
    if (name == QLatin1String("zom"))
        return QStringLiteral("ai_dom_zom");
    if (name == QLatin1String("vy"))
        return QStringLiteral("ai_dom_vy");
    if (name == QLatin1String("pdf"))
        return QStringLiteral("ai_dom_pdf");
    return QString();
}

QStringList queriedPrivilegeNames()
{
    return {QStringLiteral("ai_points_cn"), QStringLiteral("ai_dom_pdf"), QStringLiteral("ai_dom_zel"),
            QStringLiteral("ai_dom_zom"), QStringLiteral("ai_dom_vy")};
}

// Both arguments are kept by reference, so they must outlive the decision.
Decision::Decision(const Config& config, const Markers& markers)
    : m_config(config), m_markers(markers)
{
}

Decision::Outcome Decision::evaluate(const KPrivilegeInfoMap& privileges, int showSwitch, const QString& appName,
                                     bool pageAsked, qint64 nowSecs, State& state) const
{
    Outcome outcome;
    // Starting from the hidden map lets each early return below answer with the widget hidden and
    // evaluated still false, before any marker or the state is touched.
    outcome.map = hiddenWidget();
    if (privileges.isEmpty() || showSwitch == 0)
        return outcome;

    const QString component = componentPrivilegeName(appName);
    if (!component.isEmpty() && privileges.contains(component)) {
        const KPrivilegeInfo record = privileges.value(component);
        if (!record.id.isEmpty() && !isExpired(record, nowSecs))
            return outcome;
    }

    const KPrivilegeInfo points = privileges.value(QStringLiteral("ai_points_cn"));
    if (points.id.isEmpty() || isExpired(points, nowSecs))
        return outcome;
    const qint64 total = points.total;
    const qint64 consumed = points.consumed;

    // Full 64-bit comparison: totals beyond 32 bits must not look like a recharge.
    const bool hadLastValue = m_markers.contains(Markers::kLastEnergyValue);
    // Must be read before the write below replaces the stored total. Without a stored total
    // nothing counts as a recharge, so a first evaluation can already pop.
    const bool increased =
        hadLastValue && total > m_markers.read(Markers::kLastEnergyValue).toLongLong();
    // Stored even when the total fell, so the next comparison is with the latest figure: after 500
    // and then 300, a total of 400 counts as a recharge.
    m_markers.write(Markers::kLastEnergyValue, QString::number(total));

    const double ratio = remainingRatio(total, consumed);
    state.m_consumedEnergy = consumed;
    state.m_totalEnergy = total;
    state.m_energyRatioText = ratioText(ratio);

    const int status = energyStatus(ratio, m_config.m_stateSpace);
    // Needed for page requests too: the new total is already stored, so a later evaluation would
    // no longer see this increase.
    resetAfterRecharge(ratio, increased);

    QVariantMap& map = outcome.map;
    QString btnText;
    if (pageAsked)
        applyHoverTip(map, state, btnText);
    else
        applyPopDecision(map, ratio, increased, btnText);

    // With nothing left, this text replaces whatever the hover tip or the pop chose; a tip that is
    // not shown is left alone.
    if (state.remainingEnergy() <= 0 && map.value(QStringLiteral("show_tip")).toBool())
        map.insert(QStringLiteral("tips_text"), m_config.m_hoverTips.value(QStringLiteral("value0_text")).toString());

    map.insert(QStringLiteral("showWidget"), true);
    map.insert(QStringLiteral("energyStatus"), status);
    map.insert(QStringLiteral("consumeEnergy"), consumed);
    map.insert(QStringLiteral("totalEnergy"), total);
    map.insert(QStringLiteral("energyRatio"), state.m_energyRatioText);
    map.insert(QStringLiteral("btnText"), btnText);
    map.insert(QStringLiteral("showBtn"), !btnText.isEmpty());
    outcome.evaluated = true;
    return outcome;
}

void Decision::resetAfterRecharge(double ratio, bool increased) const
{
    if (!increased || !m_markers.contains(Markers::kPopValue))
        return;
    // kPopValue holds the threshold of the last pop, and a recharge that stays below it clears
    // nothing. With limits 0.8, 0.5 and 0.2 and a last pop at 0.5, a rise to 0.4 changes no
    // marker, while a rise to 0.6 clears the middle and low ones.
    if (ratio < m_markers.read(Markers::kPopValue).toDouble())
        return;
    if (ratio >= m_config.m_highThreshold) {
        m_markers.setPopped(Markers::kHighLimitPop, false);
        m_markers.setPopped(Markers::kMidLimitPop, false);
        m_markers.setPopped(Markers::kLowLimitPop, false);
    } else if (ratio >= m_config.m_midThreshold) {
        m_markers.setPopped(Markers::kMidLimitPop, false);
        m_markers.setPopped(Markers::kLowLimitPop, false);
    } else if (ratio >= m_config.m_lowThreshold) {
        m_markers.setPopped(Markers::kLowLimitPop, false);
    }
}

void Decision::applyHoverTip(QVariantMap& map, const State& state, QString& btnText) const
{
    const QVariantMap& hover = m_config.m_hoverTips;
    const int control = hover.value(QStringLiteral("tips_show_control")).toInt();
    const QString text = hover.value(QStringLiteral("tips_text")).toString();
    const QString points = QString::number(state.remainingEnergy()) + QLatin1Char('/')
                           + QString::number(state.m_totalEnergy);
    map.insert(QStringLiteral("show_tip"), true);
    // Controls 2 and 3 append the percentage, 4 and 5 the points such as "600/1000"; 3 and 5 also
    // get a button. A missing control reads as 0 and hides the tip.
    switch (control) {
    case 0:
        map.insert(QStringLiteral("show_tip"), false);
        break;
    case 2:
    case 3:
        map.insert(QStringLiteral("tips_text"), text + state.m_energyRatioText);
        break;
    case 4:
    case 5:
        map.insert(QStringLiteral("tips_text"), text + points);
        break;
    default:
        map.insert(QStringLiteral("tips_text"), text);
        break;
    }
    if (control == 3 || control == 5)
        btnText = hover.value(QStringLiteral("btn_text")).toString();
}

void Decision::applyPopDecision(QVariantMap& map, double ratio, bool increased, QString& btnText) const
{
    bool show = false;
    if (m_config.m_consumeTips.value(QStringLiteral("consume_tips_show")).toInt() != 0) {
        const QString* marker = nullptr;
        const QVariantMap* texts = nullptr;
        double threshold = 0;
        // Each band excludes its lower limit and includes its upper one: with limits 0.8, 0.5 and
        // 0.2, a ratio of 0.5 falls in the middle band and 0.2 in the low one. Above the high
        // limit no marker is chosen, so nothing pops.
        if (ratio > m_config.m_midThreshold && ratio <= m_config.m_highThreshold) {
            marker = &Markers::kHighLimitPop;
            texts = &m_config.m_value1;
            threshold = m_config.m_highThreshold;
        } else if (ratio > m_config.m_lowThreshold && ratio <= m_config.m_midThreshold) {
            marker = &Markers::kMidLimitPop;
            texts = &m_config.m_value2;
            threshold = m_config.m_midThreshold;
        } else if (ratio <= m_config.m_lowThreshold) {
            marker = &Markers::kLowLimitPop;
            texts = &m_config.m_value3;
            threshold = m_config.m_lowThreshold;
        }
        // A band pops once until its marker is cleared. An evaluation that sees a recharge stays
        // quiet and leaves the marker unset, so the band can still pop on the next one.
        if (marker && !m_markers.isPopped(*marker) && !increased) {
            m_markers.setPopped(*marker, true);
            // The band's upper limit is stored, not the ratio itself, since resetAfterRecharge
            // measures a recharge against it.
            m_markers.write(Markers::kPopValue, QString::number(threshold, 'g', 6));
            map.insert(QStringLiteral("tips_text"), texts->value(QStringLiteral("value_text")).toString());
            show = true;
        }
    }
    // The button text is chosen whether or not a tip pops.
    const int buttonControl = m_config.m_valueBtn.value(QStringLiteral("value_btn_ctl")).toInt();
    if (buttonControl >= 1 && buttonControl <= 3)
        btnText = m_config.m_valueBtn.value(QStringLiteral("value_btn_text")).toString();
    map.insert(QStringLiteral("show_tip"), show);
}

} // namespace energytip
