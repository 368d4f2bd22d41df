#include "client/derazeviverezorequestproxy.h"

#include "client/derazeviverezorequestproxy_p.h"

// --- DErazeviVerezoRequestProxyPrivate ----------------------------------------------

DErazeviVerezoRequestProxyPrivate::DErazeviVerezoRequestProxyPrivate()
    : m_channel(&DErazeviVerezoModule::createRequestChannel)
{
}

ICopilotRequestChannel* DErazeviVerezoRequestProxyPrivate::channel()
{
    return m_channel.get();
}

QString DErazeviVerezoRequestProxyPrivate::asyncCall(const QString& member, const QGenericArgument& argument,
                                                     QObject* receiver, const QString& slot)
{
    return m_channel.asyncCall("DErazeviVerezoRequestProxyPrivate::asyncCall", member, argument, receiver, slot);
}

QVariantMap DErazeviVerezoRequestProxyPrivate::getCopilotCommonConfig(bool* available)
{
    ICopilotRequestChannel* request = channel();
    if (available)
        *available = request != nullptr;
    if (!request) {
        logNoCopilotChannel(QStringLiteral("DErazeviVerezoRequestProxyPrivate::getCopilotCommonConfig"));
        return QVariantMap();
    }
    return request->getCopilotCommonConfig();
}

QVariantMap DErazeviVerezoRequestProxyPrivate::getCopilotSceneConfig(const QVariantMap& scene, bool* available)
{
    ICopilotRequestChannel* request = channel();
    if (available)
        *available = request != nullptr;
    if (!request) {
        logNoCopilotChannel(QStringLiteral("DErazeviVerezoRequestProxyPrivate::getCopilotSceneConfig"));
        return QVariantMap();
    }
    return request->getCopilotSceneConfig(scene);
}

// --- DErazeviVerezoRequestProxy -----------------------------------------------------

DErazeviVerezoRequestProxy::DErazeviVerezoRequestProxy(const QString& name)
    : d(std::make_unique<DErazeviVerezoRequestProxyPrivate>()), m_name(name)
{
}

DErazeviVerezoRequestProxy::~DErazeviVerezoRequestProxy() = default;

QString DErazeviVerezoRequestProxy::send(const QString& method, const QString& data, QObject* receiver,
                                         const QString& slot, const QString& source, const QJsonObject& ext)
{
    const mirelo::VIraduzuIpcArg arg{method, ipcmethod::requestParams(data, source, ext)};
    return d->asyncCall(ipcmethod::kCopilotIpcCall, QGenericArgument(ipcmethod::kIpcArgTypeName, &arg), receiver,
                        slot);
}

QVariantMap DErazeviVerezoRequestProxy::getCopilotCommonConfig(bool* available)
{
    return d->getCopilotCommonConfig(available);
}

QVariantMap DErazeviVerezoRequestProxy::getCopilotSceneConfig(const QVariantMap& scene, bool* available)
{
    return d->getCopilotSceneConfig(scene, available);
}
