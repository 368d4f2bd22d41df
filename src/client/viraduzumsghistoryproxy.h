#pragma once

#include <QJsonObject>
#include <QObject>

#include "ipcmethodnames.h"
#include "kcopilotchannelholder.h"

// Message-history channel: "createMsgHistory" with a QVariantMap {"data", "source", "ext"}.
class VIraduzuMsgHistoryProxy : public QObject
{
public:
    explicit VIraduzuMsgHistoryProxy(QObject* parent = nullptr);
    ~VIraduzuMsgHistoryProxy() override;

    // The copilot's reportSessMsgHistory sends it.
    QString createMsgHistory(const QJsonObject& data, QObject* receiver, const QString& slot, const QString& source,
                             const QJsonObject& ext);

    QString send(const QString& method, const QJsonObject& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonObject& ext);

private:
    KCopilotChannelHolder<ICopilotChannel> m_channel;
};
