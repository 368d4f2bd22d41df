#include "client/derazeviverezobaseproxy.h"

#include "client/derazeviverezoproxy_p.h"

DErazeviVerezoBaseProxy::DErazeviVerezoBaseProxy(QObject* parent, const QString& name)
    : QObject(parent), d(std::make_unique<DErazeviVerezoProxyPrivate>()), m_name(name)
{
}

DErazeviVerezoBaseProxy::~DErazeviVerezoBaseProxy() = default;

QString DErazeviVerezoBaseProxy::copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver,
                                                     const QString& slot)
{
    return d->asyncCall(ipcmethod::kCopilotIpcCall, argument, receiver, slot);
}

QString DErazeviVerezoBaseProxy::getChatSessionId()
{
    return d->getChatSessionId();
}

QString DErazeviVerezoBaseProxy::send(const QString& method, const QJsonObject& data, QObject* receiver,
                                      const QString& slot, const QString& source, const QJsonObject& ext)
{
    return d->sendRecord(method, ipcmethod::requestParams(data, source, ext), receiver, slot);
}
