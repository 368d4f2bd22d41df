#pragma once

#include <QVariantMap>

#include "kcopilotchannelholder.h"

// Request channel of a request proxy, obtained on first use.
class DErazeviVerezoRequestProxyPrivate
{
public:
    DErazeviVerezoRequestProxyPrivate();

    ICopilotRequestChannel* channel();
    // Logs "%1 copilotchannel nullptr" and answers "" without a channel.
    QString asyncCall(const QString& member, const QGenericArgument& argument, QObject* receiver,
                      const QString& slot);
    QVariantMap getCopilotCommonConfig(bool* available);
    QVariantMap getCopilotSceneConfig(const QVariantMap& scene, bool* available);

private:
    KCopilotChannelHolder<ICopilotRequestChannel> m_channel;
};
