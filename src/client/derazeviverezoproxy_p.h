#pragma once

#include <QString>
#include <QVariantMap>

#include "kcopilotchannelholder.h"

// Session channel of a proxy, obtained on first use.
class DErazeviVerezoProxyPrivate
{
public:
    DErazeviVerezoProxyPrivate();

    ICopilotSessionChannel* channel();
    // Logs "%1 copilotchannel nullptr" and answers "" without a channel.
    QString asyncCall(const QString& member, const QGenericArgument& argument, QObject* receiver,
                      const QString& slot);
    // A "copilotIpcCall" carrying the record {method, params}.
    QString sendRecord(const QString& method, const QVariantMap& params, QObject* receiver, const QString& slot);
    QString getChatSessionId();

private:
    KCopilotChannelHolder<ICopilotSessionChannel> m_channel;
};
