#include "client/derazeviverezosessionproxy.h"

namespace {

const QLatin1String kOpen(ipcmethods::sent("CopilotIpcClientSession", "getChatSession"));
const QLatin1String kClose(ipcmethods::sent("CopilotIpcClientSession", "closeSession"));

} // namespace

DErazeviVerezoSessionProxy::DErazeviVerezoSessionProxy(QObject* parent, const QString& name)
    : DErazeviVerezoBaseProxy(parent, name)
{
}

DErazeviVerezoSessionProxy::~DErazeviVerezoSessionProxy()
{
    // An open session is closed by its proxy; nobody waits for that answer.
    if (!m_closed)
        send(kClose, QJsonObject(), nullptr, QString(), QString(), QJsonObject());
}

QString DErazeviVerezoSessionProxy::send(const QString& method, const QJsonObject& data, QObject* receiver,
                                         const QString& slot, const QString& source, const QJsonObject& ext)
{
    return sendParams(method, ipcmethod::requestParams(data, source, ext), receiver, slot);
}

QString DErazeviVerezoSessionProxy::sendParams(const QString& method, const QVariantMap& params, QObject* receiver,
                                               const QString& slot)
{
    if (method == kClose)
        m_closed = true;
    const QString taskId = DErazeviVerezoBaseProxy::sendParams(method, params, receiver, slot);
    // A request that did not go out opened nothing there would be to close.
    if (method == kOpen && !taskId.isEmpty())
        m_closed = false;
    return taskId;
}
