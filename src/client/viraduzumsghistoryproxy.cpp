#include "client/viraduzumsghistoryproxy.h"

#include "client/ipcmethodnames.h"

VIraduzuMsgHistoryProxy::VIraduzuMsgHistoryProxy(QObject* parent)
    : QObject(parent), m_channel(&DErazeviVerezoModule::createMsgHistoryChannel)
{
}

VIraduzuMsgHistoryProxy::~VIraduzuMsgHistoryProxy() = default;

QString VIraduzuMsgHistoryProxy::createMsgHistory(const QJsonObject& data, QObject* receiver, const QString& slot,
                                                  const QString& source, const QJsonObject& ext)
{
    ICopilotChannel* channel = m_channel.get();
    if (!channel)
        return QString();

    QVariantMap params;
    params.insert(QStringLiteral("data"), QVariant(data));
    params.insert(QStringLiteral("source"), source);
    params.insert(QStringLiteral("ext"), QVariant(ext));
    return channel->asyncCall(ipcmethod::kMsgHistoryCreate, QGenericArgument(ipcmethod::kVariantMapTypeName, &params),
                                receiver, slot);
}
