#include "client/viraduzumsghistoryproxy.h"

#include "client/ipcmethodnames.h"

VIraduzuMsgHistoryProxy::VIraduzuMsgHistoryProxy(QObject* parent) : QObject(parent) {}

VIraduzuMsgHistoryProxy::~VIraduzuMsgHistoryProxy()
{
    if (!m_module)
        return;
    if (m_channel)
        m_module->destroyChannel(m_channel);
    m_channel = nullptr;
    m_module.reset();
}

QString VIraduzuMsgHistoryProxy::createMsgHistory(const QJsonObject& data, QObject* receiver, const QString& slot,
                                                  const QString& source, const QJsonObject& ext)
{
    if (!m_channelRequested) {
        m_channelRequested = true;
        m_module = std::make_unique<DErazeviVerezoModule>();
        m_channel = m_module->createMsgHistoryChannel();
    }
    if (!m_channel)
        return QString();

    QVariantMap params;
    params.insert(QStringLiteral("data"), QVariant(data));
    params.insert(QStringLiteral("source"), source);
    params.insert(QStringLiteral("ext"), QVariant(ext));
    return m_channel->asyncCall(ipcmethod::kMsgHistoryCreate, QGenericArgument(ipcmethod::kVariantMapTypeName, &params),
                                receiver, slot);
}
