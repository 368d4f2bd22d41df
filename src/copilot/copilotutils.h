#pragma once

// Small helpers the copilot, chat session and IPC handles share: compact ids, platform
// information, client types, session scenes, the IPC result check and the host's
// copilot manager.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <hostapp/icopilotmanager.h>
#include <sornavel/sornavel.h>

namespace copilotutils {

// A new UUID as 32 upper-case hexadecimal digits (no braces, no hyphens).
QString createCompactUuid();

// "ZEL", "zel-pc" and the application name (read at every call).
QString productName();
QString defaultClientType();
QString componentName();

// Writes "product", "client_type", "component", replacing what is there.
void fillPlatformInfo(QJsonObject& object);
// Writes "product", "client_types" (the names as an array), "component".
void fillPlatformInfoWithClientTypes(const QStringList& clientTypes, QJsonObject& object);
// Adds only the missing ones of "product", "client_type", "component".
void fillPlatformInfoDefaults(QVariantMap& map);

// Names of the codes 0..3 in their order; other codes are dropped.
QStringList clientTypeNames(const QList<int>& codes);

// The host's copilot manager, fetched afresh; null without an application or manager.
ICopilotManager* copilotManager();

// The manager's scenes for the copilot (empty without a manager); records the query.
QList<SessionScene> getSessionScenes(const QString& copilotId);
// The scenes as [{"type": number, "symbol": string}, ...].
QJsonArray getSessionScenesJson(const QString& copilotId);
// The manager's session type, 0 without a manager.
int getSessionType(const QString& copilotId);

// The "get_user_sess_list" request: "sess_type", "scenes" and "platform_info" (with
// "client_types") set; other members pass through.
QJsonObject buildSessionListRequest(const QJsonObject& request, const QString& copilotId);

// True when the result carries no "error_code" text; otherwise the code and
// "error_message" go to the outputs that are not null.
bool checkIpcResult(const mirelo::VIraduzuIpcResult& result, QString* errorCode = nullptr,
                    QString* errorMessage = nullptr);

// The result's entries added to the map, "data" parsed from its JSON bytes (an object
// into a map, an array into a list, other text kept as text); an entry of the result
// replaces one the map already has.
QVariantMap ipcResultData(const mirelo::VIraduzuIpcResult& result, QVariantMap map = QVariantMap());

} // namespace copilotutils
