#include "client/viraduzuinstructioncenterproxy.h"


VIraduzuInstructionCenterProxy::VIraduzuInstructionCenterProxy(QObject* parent)
    : QObject(parent), m_channel(&DErazeviVerezoModule::createInstructionCenterChannel)
{
}

VIraduzuInstructionCenterProxy::~VIraduzuInstructionCenterProxy() = default;

QString VIraduzuInstructionCenterProxy::send(const QString& method, const QJsonObject& data, QObject* receiver,
                                             const QString& slot, const QString& source, QJsonObject& ext)
{
    ICopilotChannel* channel = m_channel.get();
    if (!channel)
        return QString();

    // The service needs to know the product; a product the caller named is kept as is.
    const QString headerKey = QStringLiteral("api_header");
    const QString productKey = QStringLiteral("product");
    QJsonObject header = ext.value(headerKey).toObject();
    if (!header.contains(productKey)) {
        header.insert(productKey, QStringLiteral("ZEL"));
        ext.insert(headerKey, header);
    }

    const QVariantMap params = ipcmethod::requestParams(QVariant(data), source, QVariant(ext));
    return channel->asyncCall(method, QGenericArgument(ipcmethod::kVariantMapTypeName, &params), receiver, slot);
}
