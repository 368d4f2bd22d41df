#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "ipcapi/kipcmethodtable.h"

// What every proxy sends besides the IPC methods of the rows (ipcapi/kipcmethodtable.h).
namespace ipcmethod {

// The member of the session and request channels; the record names the IPC method.
inline const QString kCopilotIpcCall = QStringLiteral("copilotIpcCall");

// Type names of the generic arguments handed to a channel.
inline constexpr const char kIpcArgTypeName[] = "const mirelo::VIraduzuIpcArg&";
// A char array like the one above, since QGenericArgument takes its type name as const char* and
// keeps just the pointer; static storage keeps it valid.
inline constexpr const char kVariantMapTypeName[] = "QVariantMap";

// The members every request record carries: "data", "source" and "ext".
inline QVariantMap requestParams(const QVariant& data, const QString& source, const QVariant& ext)
{
    return {{QStringLiteral("data"), data}, {QStringLiteral("source"), source}, {QStringLiteral("ext"), ext}};
}

} // namespace ipcmethod

// A proxy's named operation: the proxy's send with the IPC method of the family's row of
// the same name (a name no row has does not compile).
#define TESSIVANE_PROXY_OPERATION(family, op, Data, Ext)                                                         \
    QString op(Data data, QObject* receiver, const QString& slot, const QString& source, Ext ext)                \
    {                                                                                                            \
        static constexpr const char* method = ipcmethods::sent(family, #op);                                     \
        static_assert(method != nullptr, "no row of " family " is " #op);                                        \
        return send(QLatin1String(method), data, receiver, slot, source, ext);                                   \
    }
