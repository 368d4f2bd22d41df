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

QString DErazeviVerezoBaseProxy::sendParams(const QString& method, const QVariantMap& params, QObject* receiver,
                                            const QString& slot)
{
    return d->sendRecord(method, params, receiver, slot);
}
