#pragma once

#include <QVariantMap>

#include "kcopilotchannelholder.h"

// Request channel of a request proxy, obtained on first use.
class DErazeviVerezoRequestProxyPrivate : public KCopilotChannelHolder<ICopilotRequestChannel>
{
public:
    DErazeviVerezoRequestProxyPrivate();

    // *available (when given) tells whether a channel answered; without one the missing
    // channel is reported and the map is empty.
    QVariantMap getCopilotCommonConfig(bool* available);
    QVariantMap getCopilotSceneConfig(const QVariantMap& scene, bool* available);
};
