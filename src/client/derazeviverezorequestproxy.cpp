#include "client/derazeviverezorequestproxy.h"

#include "client/derazeviverezorequestproxy_p.h"

// --- DErazeviVerezoRequestProxyPrivate ----------------------------------------------

namespace {

// A synchronous query of the request channel.
template <class Query>
QVariantMap ask(DErazeviVerezoRequestProxyPrivate& d, const char* operation, bool* available, Query query)
{
    ICopilotRequestChannel* request = d.get();
    if (available)
        *available = request != nullptr;
    if (!request) {
        d.reportMissing(operation);
        return QVariantMap();
    }
    return query(request);
}

} // namespace

DErazeviVerezoRequestProxyPrivate::DErazeviVerezoRequestProxyPrivate()
    : KCopilotChannelHolder(&DErazeviVerezoModule::createRequestChannel, "DErazeviVerezoRequestProxyPrivate")
{
}

QVariantMap DErazeviVerezoRequestProxyPrivate::getCopilotCommonConfig(bool* available)
{
    return ask(*this, "getCopilotCommonConfig", available,
               [](ICopilotRequestChannel* request) { return request->getCopilotCommonConfig(); });
}

QVariantMap DErazeviVerezoRequestProxyPrivate::getCopilotSceneConfig(const QVariantMap& scene, bool* available)
{
    return ask(*this, "getCopilotSceneConfig", available,
               [&scene](ICopilotRequestChannel* request) { return request->getCopilotSceneConfig(scene); });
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
    return sendParams(method, ipcmethod::requestParams(data, source, ext), receiver, slot);
}

QString DErazeviVerezoRequestProxy::sendParams(const QString& method, const QVariantMap& params, QObject* receiver,
                                               const QString& slot)
{
    return d->sendRecord(method, params, receiver, slot);
}

QVariantMap DErazeviVerezoRequestProxy::getCopilotCommonConfig(bool* available)
{
    return d->getCopilotCommonConfig(available);
}

QVariantMap DErazeviVerezoRequestProxy::getCopilotSceneConfig(const QVariantMap& scene, bool* available)
{
    return d->getCopilotSceneConfig(scene, available);
}
