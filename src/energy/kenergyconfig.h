#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace energytip {

// The remote tip configuration (the "qelmin" configuration) as the energy assistant uses
// it. Missing members read as empty maps and 0.
struct Config
{
    QJsonObject m_config;
    QVariantMap m_stateSpace;
    QVariantMap m_click;
    QVariantMap m_hoverTips;
    QVariantMap m_consumeTips;
    QVariantMap m_value1;
    QVariantMap m_value2;
    QVariantMap m_value3;
    QVariantMap m_valueBtn;
    QVariantMap m_showPositionConfig;
    double m_highThreshold = 0;
    double m_midThreshold = 0;
    double m_lowThreshold = 0;

    static Config fromObject(const QJsonObject& config);

    bool isEmpty() const { return m_config.isEmpty(); }
    // The switch of a show position; 0 (hidden) for positions that are not configured.
    int showSwitch(const QString& position) const;
    // What the page receives for a successful fetch.
    QVariantMap replyMap() const;
};

} // namespace energytip
