/*
 * Sends a message-history record to its channel as one variant map and returns the string
 * asyncCall gives, or an empty string when there is no channel; ext is passed on unchanged.
 */
#include "client/viraduzumsghistoryproxy.h"

#include "client/ipcmethodnames.h"
#include "client/ipcparams.h"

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

    // Must stay a named local: QGenericArgument holds only its address.
    const QVariantMap params = requestParams(QVariant(data), source, QVariant(ext));
    return channel->asyncCall(ipcmethod::kMsgHistoryCreate, QGenericArgument(ipcmethod::kVariantMapTypeName, &params),
                                receiver, slot);
}
