/*
 * Gives session proxies their common calls on one privately owned session channel. send() packs
 * data, source and ext into a parameter map and passes it on with the method name. The operations
 * return the string the private part gives, which is empty when no channel could be had.
 */
#include "client/derazeviverezobaseproxy.h"

#include "client/derazeviverezoproxyprivate.h"
#include "client/ipcmethodnames.h"
#include "client/ipcparams.h"

DErazeviVerezoBaseProxy::DErazeviVerezoBaseProxy(QObject* parent, const QString& name)
    : QObject(parent), d(std::make_unique<DErazeviVerezoProxyPrivate>()), m_name(name)
{
}

DErazeviVerezoBaseProxy::~DErazeviVerezoBaseProxy() = default;

// The argument goes on unwrapped, so the caller must supply a complete record.
QString DErazeviVerezoBaseProxy::copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver,
                                                     const QString& slot)
{
    if (!d)
        return QString();
    return d->asyncCall(ipcmethod::kCopilotIpcCall, argument, receiver, slot);
}

QString DErazeviVerezoBaseProxy::getChatSessionId()
{
    if (!d)
        return QString();
    return d->getChatSessionId();
}

QString DErazeviVerezoBaseProxy::send(const QString& method, const QJsonObject& data, QObject* receiver,
                                      const QString& slot, const QString& source, const QJsonObject& ext)
{
    if (!d)
        return QString();
    return d->sendRecord(method, requestParams(QVariant(data), source, QVariant(ext)), receiver, slot);
}
