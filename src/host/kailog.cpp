#include "kailog.h"

#include <orvlite/kxloggerlite.h>

namespace ailog {

namespace {
const std::wstring kTag = L"tessivane";

QString line(const QString& func, const char* level, const QString& message)
{
    // One multi-argument arg() so that '%' in a message is never taken as a marker.
    return QStringLiteral("%1>func: %2, %3: %4")
        .arg(QStringLiteral("__ai_copilot__"), func, QLatin1String(level), message);
}
} // namespace

void info(const QString& func, const QString& message)
{
    KxLoggerLite::writeInfo(kTag, line(func, "info", message).toStdWString());
}

void warning(const QString& func, const QString& message)
{
    KxLoggerLite::writeWarning(kTag, line(func, "warning", message).toStdWString());
}

QString copilotPrefix(const QString& copilotId)
{
    return QStringLiteral("copilot_id: %1").arg(copilotId);
}

QString chatSessionPrefix(const QString& copilotId, const QString& chatSessionKey)
{
    return QStringLiteral("copilot_id: %1, chat_session_key: %2").arg(copilotId, chatSessionKey);
}

} // namespace ailog
