/*
 * Splits the remote tip configuration into the maps and thresholds the energy assistant works
 * with, and gathers them again into the map the page receives. fromObject() does the splitting
 * once; the other methods only read its result, so a default-made Config answers with empty maps
 * and 0.
 */
#include "kenergyconfig.h"

namespace energytip {

namespace {

QVariantMap objectMember(const QJsonObject& object, const char* name)
{
    return object.value(QLatin1String(name)).toObject().toVariantMap();
}

QVariantMap mapMember(const QVariantMap& map, const char* name)
{
    return map.value(QLatin1String(name)).toMap();
}

double threshold(const QVariantMap& level)
{
    return level.value(QStringLiteral("threshold_value")).toDouble();
}

} // namespace

Config Config::fromObject(const QJsonObject& config)
{
    Config c;
    c.m_config = config;
    c.m_stateSpace = objectMember(config, "state_space");
    c.m_click = objectMember(config, "click");
    c.m_hoverTips = objectMember(config, "hover_tips");
    c.m_consumeTips = objectMember(config, "consume_tips");
    // These four sit inside "consume_tips", so m_consumeTips must be filled first.
    c.m_value1 = mapMember(c.m_consumeTips, "value1");
    c.m_value2 = mapMember(c.m_consumeTips, "value2");
    c.m_value3 = mapMember(c.m_consumeTips, "value3");
    c.m_valueBtn = mapMember(c.m_consumeTips, "value_btn");
    // A "value1" of {"threshold_value": 80} gives 80 here, which replyMap() sends as "highValue";
    // a value that is not a number gives 0. Nothing checks that high, mid and low descend.
    c.m_highThreshold = threshold(c.m_value1);
    c.m_midThreshold = threshold(c.m_value2);
    c.m_lowThreshold = threshold(c.m_value3);
    c.m_showPositionConfig = objectMember(config, "show_position");
    return c;
}

int Config::showSwitch(const QString& position) const
{
    return m_showPositionConfig.value(position).toInt();
}

QVariantMap Config::replyMap() const
{
    return {
        {QStringLiteral("stateInfo"), m_stateSpace},
        {QStringLiteral("clickInfo"), m_click},
        {QStringLiteral("hoverInfo"), m_hoverTips},
        {QStringLiteral("consumeTip"), m_consumeTips},
        {QStringLiteral("topLimit"), m_value1},
        {QStringLiteral("midLimit"), m_value2},
        {QStringLiteral("lowLimit"), m_value3},
        {QStringLiteral("limitBtn"), m_valueBtn},
        {QStringLiteral("highValue"), m_highThreshold},
        {QStringLiteral("midValue"), m_midThreshold},
        {QStringLiteral("lowValue"), m_lowThreshold},
        {QStringLiteral("showPosition"), m_showPositionConfig},
    };
}

} // namespace energytip
