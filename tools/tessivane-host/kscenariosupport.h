#pragma once

// What the scenario's sections share: reading a control's arguments, the application,
// a channel's name as scenarios and the trace write it.

#include <QJsonObject>
#include <QVariant>

#include <hostapp/kcoreapplication.h>
#include <sornavel/sornavelcontrol.h>

namespace kscenario {

inline QString argText(const QVariantList& a, int i)
{
    return i < a.size() ? a.at(i).toString() : QString();
}

inline QVariantMap argMap(const QVariantList& a, int i)
{
    return i < a.size() ? a.at(i).toMap() : QVariantMap();
}

inline QJsonObject argObject(const QVariantList& a, int i)
{
    return QJsonObject::fromVariantMap(argMap(a, i));
}

inline KCoreApplication* app()
{
    return KCoreApplication::coreInstance();
}

inline QString channelName(sornavel::ChannelKind kind)
{
    switch (kind) {
    case sornavel::ChannelKind::Session:
        return QStringLiteral("session");
    case sornavel::ChannelKind::Request:
        return QStringLiteral("request");
    case sornavel::ChannelKind::MsgHistory:
        return QStringLiteral("msg_history");
    case sornavel::ChannelKind::InstructionCenter:
        return QStringLiteral("instruction_center");
    }
    return QString();
}

} // namespace kscenario
