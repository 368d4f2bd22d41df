#include "kailog.h"

#include <orvlite/kjsontext.h>
#include <orvlite/kxloggerlite.h>

#include <atomic>

namespace ailog {

namespace {
const std::wstring kTag = L"tessivane";
constexpr wchar_t kLead[] = L"__ai_copilot__>func: ";
constexpr std::size_t kLeadLength = sizeof kLead / sizeof *kLead - 1;
constexpr wchar_t kInfo[] = L"info: ";
constexpr wchar_t kWarning[] = L"warning: ";
// What a map's JSON text is taken to need before it is written; a longer one makes the
// line grow.
constexpr std::size_t kJsonEstimate = 256;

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

// "__ai_copilot__>func: <func>, "
void appendLead(std::wstring& out, const QString& func)
{
    out.append(kLead, kLeadLength);
    append(out, func);
    out += L", ";
}

// The room of one line, kept from line to line so that a line costs no allocation: most
// lines are made on one thread, one after the other. A line made while it is taken
// (on another thread, or by a sink of the logger) gets room of its own.
struct LineRoom
{
    std::atomic<bool> taken{false};
    std::wstring text;
};
// Room left to the next line; the room of a longer one is given back.
constexpr std::size_t kKeptRoom = 4096;

// The line is made straight into the logger's wide string, pieces appended (so '%' in a
// message is never taken as a marker), and written at the level of `write`.
template <class Compose>
void writeLine(void (*write)(const std::wstring&, const std::wstring&), size_t size, Compose compose)
{
    // Never destroyed: a thread may still write a line while the program ends.
    static LineRoom* room = new LineRoom;
    const bool shared = !room->taken.exchange(true, std::memory_order_acquire);
    std::wstring own;
    std::wstring& line = shared ? room->text : own;
    line.clear();
    line.reserve(size);
    compose(line);
    write(kTag, line);
    if (shared) {
        if (line.capacity() > kKeptRoom)
            std::wstring().swap(line);
        room->taken.store(false, std::memory_order_release);
    }
}

void writeLine(void (*write)(const std::wstring&, const std::wstring&), const QString& func, const wchar_t* level,
          const QString& message)
{
    writeLine(write, size_t(32 + func.size() + message.size()), [&](std::wstring& line) {
        appendLead(line, func);
        line += level;
        append(line, message);
    });
}

void writeLine(void (*write)(const std::wstring&, const std::wstring&), const Func& func, const wchar_t* level,
          std::initializer_list<Piece> message)
{
    size_t size = func.lead().size() + 9;
    for (const Piece& piece : message)
        size += piece.estimate();
    writeLine(write, size, [&](std::wstring& line) {
        line += func.lead();
        line += level;
        for (const Piece& piece : message)
            piece.appendTo(line);
    });
}
} // namespace

Func::Func(const QString& className, const char* operation)
{
    appendLead(m_lead, qualified(className, operation));
}

Piece Piece::json(const QVariantMap& map)
{
    Piece piece;
    piece.m_kind = Json;
    piece.m_map = &map;
    return piece;
}

std::size_t Piece::estimate() const
{
    switch (m_kind) {
    case Text:
        return size_t(m_text->size());
    case Literal:
        return m_length;
    case Json:
        break;
    }
    return kJsonEstimate;
}

void Piece::appendTo(std::wstring& line) const
{
    switch (m_kind) {
    case Text:
        append(line, *m_text);
        return;
    case Literal:
        line.append(m_literal, m_length);
        return;
    case Json:
        orvlite::appendJson(line, *m_map);
        return;
    }
}

void info(const QString& func, const QString& message)
{
    writeLine(&KxLoggerLite::writeInfo, func, kInfo, message);
}

void warning(const QString& func, const QString& message)
{
    writeLine(&KxLoggerLite::writeWarning, func, kWarning, message);
}

void info(const Func& func, std::initializer_list<Piece> message)
{
    writeLine(&KxLoggerLite::writeInfo, func, kInfo, message);
}

void warning(const Func& func, std::initializer_list<Piece> message)
{
    writeLine(&KxLoggerLite::writeWarning, func, kWarning, message);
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
