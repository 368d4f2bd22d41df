#include "client/viraduzuinstructioncenterproxy.h"

namespace {

// The service needs to know the product; a product the caller named is kept as is.
void completeApiHeader(QJsonObject& ext)
{
    const QString headerKey = QStringLiteral("api_header");
    const QString productKey = QStringLiteral("product");
    QJsonObject header = ext.value(headerKey).toObject();
    if (!header.contains(productKey)) {
        header.insert(productKey, QStringLiteral("ZEL"));
        ext.insert(headerKey, header);
    }
}

} // namespace

VIraduzuInstructionCenterProxy::VIraduzuInstructionCenterProxy(QObject* parent)
    : QObject(parent), m_channel(&DErazeviVerezoModule::createInstructionCenterChannel)
{
}

VIraduzuInstructionCenterProxy::~VIraduzuInstructionCenterProxy() = default;

QString VIraduzuInstructionCenterProxy::send(const QString& method, const QJsonObject& data, QObject* receiver,
                                             const QString& slot, const QString& source, QJsonObject& ext)
{
    if (!m_channel.get())
        return QString();
    completeApiHeader(ext);
    return sendParams(method, ipcmethod::requestParams(data, source, ext), receiver, slot);
}

QString VIraduzuInstructionCenterProxy::sendParams(const QString& method, QVariantMap params, QObject* receiver,
                                                   const QString& slot)
{
    ICopilotChannel* channel = m_channel.get();
    if (!channel)
        return QString();
    QJsonObject ext = params.value(QStringLiteral("ext")).toJsonObject();
    completeApiHeader(ext);
    params.insert(QStringLiteral("ext"), ext);
    return channel->asyncCall(method, QGenericArgument(ipcmethod::kVariantMapTypeName, &params), receiver, slot);
}
