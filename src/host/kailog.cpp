#include "kailog.h"

#include <orvlite/kjsapiutil.h>
#include <orvlite/kxloggerlite.h>

#include <atomic>
#include <cstring>

namespace ailog {

namespace {
const std::wstring kTag = L"tessivane";
constexpr wchar_t kLead[] = L"__ai_copilot__>func: ";
constexpr std::size_t kLeadLength = sizeof kLead / sizeof *kLead - 1;
constexpr wchar_t kSeparator[] = L", ";
constexpr wchar_t kInfo[] = L"info: ";
constexpr wchar_t kWarning[] = L"warning: ";
// What a map's JSON text is taken to need before it is written; a longer one makes the
// line grow.
constexpr std::size_t kJsonEstimate = 256;

template <std::size_t N>
constexpr std::size_t lengthOf(const wchar_t (&)[N])
{
    return N - 1;
}

// Where wide characters are UTF-16 units, text is copied as it is.
constexpr bool kWideIsUtf16 = sizeof(wchar_t) == sizeof(char16_t);

// Widens eight units, all checked at once (the compiler does them together); nonzero
// when one of them is a surrogate.
unsigned widenBlock(wchar_t* to, const char16_t* from)
{
    constexpr int kBlock = 8;
    unsigned surrogates = 0;
    for (int k = 0; k < kBlock; ++k) {
        to[k] = wchar_t(from[k]);
        surrogates |= unsigned((from[k] & 0xF800) == 0xD800);
    }
    return surrogates;
}

// Writes the text as QString::toWCharArray does, into room for text.size() units;
// answers the units written. Text without surrogates (nearly every line) is widened
// block by block; text with them goes to Qt, which joins pairs and replaces lone halves.
std::size_t widen(wchar_t* to, const QString& text)
{
    const std::size_t n = std::size_t(text.size());
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    if constexpr (kWideIsUtf16) {
        std::memcpy(to, from, n * sizeof(wchar_t));
        return n;
    }
    unsigned surrogates = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        surrogates |= widenBlock(to + i, from + i);
    for (; i < n; ++i) {
        to[i] = wchar_t(from[i]);
        surrogates |= unsigned((from[i] & 0xF800) == 0xD800);
    }
    return surrogates ? std::size_t(text.toWCharArray(to)) : n;
}

} // namespace

// A line written piece by piece into its room, which is sized for it once.
class LineWriter
{
public:
    LineWriter(std::wstring& line, std::size_t size) : m_line(line)
    {
        // What the room holds from an earlier line is written over.
        if (m_line.size() < size)
            m_line.resize(size);
    }

    void put(const wchar_t* text, std::size_t n)
    {
        std::memcpy(room(n), text, n * sizeof(wchar_t));
        m_used += n;
    }
    void put(const std::wstring& text) { put(text.data(), text.size()); }
    void put(const QString& text) { m_used += widen(room(std::size_t(text.size())), text); }
    void putJson(const QVariantMap& map, JsonMemo* memo)
    {
        if (memo && memo->m_kept && memo->m_map.isSharedWith(map)) {
            put(memo->m_text);
            return;
        }
        const std::size_t start = m_used;
        put(KJSApiUtil::convertQVariantMapToJsonString(map));
        if (memo) {
            memo->m_text.assign(m_line, start, m_used - start);
            memo->m_map = map;
            memo->m_kept = true;
        }
    }
    // "__ai_copilot__>func: <func>, "
    void putLead(const QString& func)
    {
        put(kLead, kLeadLength);
        put(func);
        put(kSeparator, lengthOf(kSeparator));
    }
    const std::wstring& finish()
    {
        m_line.resize(m_used);
        return m_line;
    }

private:
    wchar_t* room(std::size_t n)
    {
        if (m_line.size() - m_used < n)
            m_line.resize(m_used + n);
        return &m_line[0] + m_used;
    }

    std::wstring& m_line;
    std::size_t m_used = 0;
};

namespace {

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

using Write = void (*)(const std::wstring& tag, const std::wstring& line);

// The line is made straight into the logger's wide string, pieces appended (so '%' in a
// message is never taken as a marker), and written with `write`.
template <class Compose>
void writeLine(Write write, std::size_t size, Compose compose)
{
    // Never destroyed: a thread may still write a line while the program ends.
    static LineRoom* room = new LineRoom;
    const bool shared = !room->taken.exchange(true, std::memory_order_acquire);
    std::wstring own;
    std::wstring& text = shared ? room->text : own;
    LineWriter line(text, size);
    compose(line);
    write(kTag, line.finish());
    if (shared) {
        if (text.capacity() > kKeptRoom)
            std::wstring().swap(text);
        room->taken.store(false, std::memory_order_release);
    }
}

void writeLine(Write write, const QString& func, const wchar_t* level, std::size_t levelLength,
               const QString& message)
{
    const std::size_t size = kLeadLength + std::size_t(func.size()) + lengthOf(kSeparator) + levelLength
                             + std::size_t(message.size());
    writeLine(write, size, [&](LineWriter& line) {
        line.putLead(func);
        line.put(level, levelLength);
        line.put(message);
    });
}

void writeLine(Write write, const Func& func, const wchar_t* level, std::size_t levelLength,
               std::initializer_list<Piece> message)
{
    std::size_t size = func.lead().size() + levelLength;
    for (const Piece& piece : message)
        size += piece.estimate();
    writeLine(write, size, [&](LineWriter& line) {
        line.put(func.lead());
        line.put(level, levelLength);
        for (const Piece& piece : message)
            piece.writeTo(line);
    });
}
} // namespace

Func::Func(const QString& className, const char* operation)
{
    const QString func = qualified(className, operation);
    LineWriter line(m_lead, kLeadLength + std::size_t(func.size()) + lengthOf(kSeparator));
    line.putLead(func);
    line.finish();
}

Piece Piece::json(const QVariantMap& map, JsonMemo* memo)
{
    Piece piece;
    piece.m_kind = Json;
    piece.m_map = &map;
    piece.m_memo = memo;
    return piece;
}

std::size_t Piece::estimate() const
{
    switch (m_kind) {
    case Text:
        return std::size_t(m_text->size());
    case Literal:
        return m_length;
    case Json:
        break;
    }
    return m_memo && m_memo->m_kept ? m_memo->m_text.size() : kJsonEstimate;
}

void Piece::writeTo(LineWriter& line) const
{
    switch (m_kind) {
    case Text:
        line.put(*m_text);
        return;
    case Literal:
        line.put(m_literal, m_length);
        return;
    case Json:
        line.putJson(*m_map, m_memo);
        return;
    }
}

void info(const QString& func, const QString& message)
{
    writeLine(&KxLoggerLite::writeInfo, func, kInfo, lengthOf(kInfo), message);
}

void warning(const QString& func, const QString& message)
{
    writeLine(&KxLoggerLite::writeWarning, func, kWarning, lengthOf(kWarning), message);
}

void info(const Func& func, std::initializer_list<Piece> message)
{
    writeLine(&KxLoggerLite::writeInfo, func, kInfo, lengthOf(kInfo), message);
}

void warning(const Func& func, std::initializer_list<Piece> message)
{
    writeLine(&KxLoggerLite::writeWarning, func, kWarning, lengthOf(kWarning), message);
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
