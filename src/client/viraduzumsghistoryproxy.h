#pragma once

#include <QJsonObject>
#include <QObject>
#include <memory>

#include "derazeviverezomodule.h"

// Message-history channel: "createMsgHistory" with a QVariantMap {"data", "source", "ext"}.
class VIraduzuMsgHistoryProxy : public QObject
{
public:
    explicit VIraduzuMsgHistoryProxy(QObject* parent = nullptr);
    ~VIraduzuMsgHistoryProxy() override;

    QString createMsgHistory(const QJsonObject& data, QObject* receiver, const QString& slot, const QString& source,
                             const QJsonObject& ext);

private:
    std::unique_ptr<DErazeviVerezoModule> m_module;
    ICopilotChannel* m_channel = nullptr;
    bool m_channelRequested = false;
};
