#include "kailog.h"

#include <orvlite/kxloggerlite.h>

namespace ailog {

namespace {
const std::wstring kTag = L"tessivane";

// As QString::toWCharArray writes it; where wide characters are wider than UTF-16 units,
// text without surrogates (nearly every line) is widened unit by unit in one loop.
void append(std::wstring& out, const QString& text)
{
    const size_t at = out.size();
    const size_t n = size_t(text.size());
    out.resize(at + n); // never more wide units than UTF-16 ones
    if constexpr (sizeof(wchar_t) > sizeof(ushort)) {
        const ushort* units = text.utf16();
        wchar_t* to = &out[at];
        unsigned surrogates = 0;
        size_t i = 0;
        // Blocks of a fixed length, which the compiler widens several units at a time.
        constexpr size_t kBlock = 8;
        for (; i + kBlock <= n; i += kBlock) {
            for (size_t k = 0; k < kBlock; ++k) {
                to[i + k] = wchar_t(units[i + k]);
                surrogates |= unsigned(units[i + k] - 0xD800u < 0x800u);
            }
        }
        for (; i < n; ++i) {
            to[i] = wchar_t(units[i]);
            surrogates |= unsigned(units[i] - 0xD800u < 0x800u);
        }
        if (!surrogates)
            return;
    }
    out.resize(at + size_t(text.toWCharArray(&out[at])));
}

// "__ai_copilot__>func: %2, %3: %4" made straight into the logger's wide string (pieces
// appended, so '%' in a message is never taken as a marker).
std::wstring line(const QString& func, const wchar_t* level, const QString& message)
{
    std::wstring out;
    out.reserve(size_t(32 + func.size() + message.size()));
    out += L"__ai_copilot__>func: ";
    append(out, func);
    out += L", ";
    out += level;
    out += L": ";
    append(out, message);
    return out;
}
} // namespace

void info(const QString& func, const QString& message)
{
    KxLoggerLite::writeInfo(kTag, line(func, L"info", message));
}

void warning(const QString& func, const QString& message)
{
    KxLoggerLite::writeWarning(kTag, line(func, L"warning", message));
}
QString qualified(const QString& className, const char* operation)
{
    const QLatin1String name(operation);
    QString out;
    out.reserve(className.size() + 2 + name.size());
    out += className;
    out += QLatin1String("::");
    out += name;
    return out;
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
