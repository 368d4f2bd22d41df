#pragma once

#include <QString>

// The module's log line: "__ai_copilot__>func: <Class::operation>, <level>: <message>"
// under the tag "tessivane".
namespace ailog {
void info(const QString& func, const QString& message);
void warning(const QString& func, const QString& message);
// "<Class>::<operation>", the func of a line.
QString qualified(const QString& className, const char* operation);
// Copilot and chat session lines lead with their ids.
QString copilotPrefix(const QString& copilotId);
QString chatSessionPrefix(const QString& copilotId, const QString& chatSessionKey);
} // namespace ailog
