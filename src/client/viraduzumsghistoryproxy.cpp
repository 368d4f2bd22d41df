#include "client/viraduzumsghistoryproxy.h"

VIraduzuMsgHistoryProxy::VIraduzuMsgHistoryProxy(QObject* parent)
    : QObject(parent), m_channel(&DErazeviVerezoModule::createMsgHistoryChannel)
{
}

VIraduzuMsgHistoryProxy::~VIraduzuMsgHistoryProxy() = default;

QString VIraduzuMsgHistoryProxy::createMsgHistory(const QJsonObject& data, QObject* receiver, const QString& slot,
                                                  const QString& source, const QJsonObject& ext)
{
    static constexpr const char* method = ipcmethods::sent("Copilot", "reportSessMsgHistory");
    return send(QLatin1String(method), data, receiver, slot, source, ext);
}

QString VIraduzuMsgHistoryProxy::send(const QString& method, const QJsonObject& data, QObject* receiver,
                                      const QString& slot, const QString& source, const QJsonObject& ext)
{
    ICopilotChannel* channel = m_channel.get();
    if (!channel)
        return QString();
    const QVariantMap params = ipcmethod::requestParams(data, source, ext);
    return channel->asyncCall(method, QGenericArgument(ipcmethod::kVariantMapTypeName, &params), receiver, slot);
}
