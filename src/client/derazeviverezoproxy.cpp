#include "client/derazeviverezoproxy.h"

#include "client/derazeviverezoproxy_p.h"

DErazeviVerezoProxy::DErazeviVerezoProxy(QObject* parent)
    : QObject(parent), d(std::make_unique<DErazeviVerezoProxyPrivate>())
{
}

DErazeviVerezoProxy::~DErazeviVerezoProxy() = default;

QString DErazeviVerezoProxy::send(const QString& method, const QString& data, QObject* receiver, const QString& slot,
                                  const QString& source, const QJsonValue& ext)
{
    return sendParams(method, ipcmethod::requestParams(data, source, QVariant(ext)), receiver, slot);
}

QString DErazeviVerezoProxy::sendParams(const QString& method, const QVariantMap& params, QObject* receiver,
                                        const QString& slot)
{
    return d->sendRecord(method, params, receiver, slot);
}

QString DErazeviVerezoProxy::copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver,
                                                 const QString& slot)
{
    return d->asyncCall(ipcmethod::kCopilotIpcCall, argument, receiver, slot);
}
