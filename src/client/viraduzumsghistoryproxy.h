/*
 * Declares a proxy with one request, made over a channel that is fetched through the holder when
 * the request is sent.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <memory>

#include "kcopilotchannelholder.h"

// Message-history channel: "createMsgHistory" with a QVariantMap {"data", "source", "ext"}.
class VIraduzuMsgHistoryProxy : public QObject
{
public:
    explicit VIraduzuMsgHistoryProxy(QObject* parent = nullptr);
    ~VIraduzuMsgHistoryProxy() override;

    // ext is const here: nothing is added to it.
    QString createMsgHistory(const QJsonObject& data, QObject* receiver, const QString& slot, const QString& source,
                             const QJsonObject& ext);

private:
    KCopilotChannelHolder<ICopilotChannel> m_channel;
};
