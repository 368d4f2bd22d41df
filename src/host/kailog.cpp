#include "kailog.h"

#include <orvlite/kjsapiutil.h>
#include <orvlite/kxloggerlite.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "jsobject/ksingleton.h"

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
// A payload (a message, a text piece, a map's JSON text) longer than this many UTF-16
// units is cut there and followed by the marker: a page's whole argument or a service's
// whole answer has no place in the host's log, and is not even made for it.
constexpr std::size_t kPayloadBound = 4096;
// "... [cut: <full length> characters in all]"; room for it with any length.
constexpr wchar_t kCutLead[] = L"... [cut: ";
constexpr wchar_t kCutTail[] = L" characters in all]";
constexpr std::size_t kCutRoom = 10 + 20 + 19;

template <std::size_t N>
constexpr std::size_t lengthOf(const wchar_t (&)[N])
{
    return N - 1;
}

// Where wide characters are UTF-16 units, text is copied as it is.
constexpr bool kWideIsUtf16 = sizeof(wchar_t) == sizeof(char16_t);
constexpr std::size_t kBlock = 8;

// A unit that is not copied as it is: a control character (written as its JSON escape, so
// that no text from a page or a service can end a line or make one of its own), and where
// wide characters are wider, a surrogate (pairs are joined, lone halves replaced).
constexpr bool special(char16_t u)
{
    return u < 0x20 || (!kWideIsUtf16 && (u & 0xF800) == 0xD800);
}

// Widens a block of units, all checked at once (the compiler does them together);
// nonzero when one of them is special.
unsigned widenBlock(wchar_t* to, const char16_t* from)
{
    unsigned found = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
        to[k] = wchar_t(from[k]);
        found |= unsigned(special(from[k]));
    }
    return found;
}

// "\n", "\u001f": the escape of a control character as the JSON writers write it.
std::size_t controlEscape(char16_t u, wchar_t* to)
{
    static const char hex[] = "0123456789abcdef";
    to[0] = L'\\';
    switch (u) {
    case '\b': to[1] = L'b'; return 2;
    case '\f': to[1] = L'f'; return 2;
    case '\n': to[1] = L'n'; return 2;
    case '\r': to[1] = L'r'; return 2;
    case '\t': to[1] = L't'; return 2;
    default:
        to[1] = L'u';
        to[2] = L'0';
        to[3] = L'0';
        to[4] = wchar_t(hex[(u >> 4) & 0xf]);
        to[5] = wchar_t(hex[u & 0xf]);
        return 6;
    }
}

// Units of a text cut at `bound`, a surrogate pair kept whole.
std::size_t cutAt(const char16_t* text, std::size_t bound)
{
    return QChar::isHighSurrogate(text[bound - 1]) && QChar::isLowSurrogate(text[bound]) ? bound - 1 : bound;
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
    void put(const QString& text) { putUnits(units(text), std::size_t(text.size())); }
    // Text as the line writes it: widened as QString::toWCharArray does, control
    // characters as their JSON escapes.
    void putUnits(const char16_t* from, std::size_t n)
    {
        std::size_t i = 0;
        while (i < n) {
            // Plain units a block at a time, straight into the room.
            wchar_t* to = room(n - i);
            std::size_t plain = 0;
            while (i + plain + kBlock <= n && !widenBlock(to + plain, from + i + plain))
                plain += kBlock;
            m_used += plain;
            i += plain;
            // The block with a special unit, or the last few, one by one.
            for (const std::size_t stop = std::min(n, i + kBlock); i < stop;)
                i += putUnit(from + i, n - i);
        }
    }
    // A payload: cut at the bound, the marker after it.
    void putBounded(const QString& text)
    {
        const std::size_t n = std::size_t(text.size());
        if (n <= kPayloadBound) {
            put(text);
            return;
        }
        putUnits(units(text), cutAt(units(text), kPayloadBound));
        putCut(n);
    }
    void putCut(std::size_t fullLength)
    {
        put(kCutLead, lengthOf(kCutLead));
        wchar_t digits[20];
        std::size_t at = sizeof digits / sizeof *digits;
        do {
            digits[--at] = wchar_t(L'0' + fullLength % 10);
            fullLength /= 10;
        } while (fullLength);
        put(digits + at, sizeof digits / sizeof *digits - at);
        put(kCutTail, lengthOf(kCutTail));
    }
    void putJson(const QVariantMap& map, JsonMemo* memo);
    void finishJson(const QVariantMap& map, JsonMemo* memo, std::size_t start)
    {
        if (memo) {
            memo->m_text.assign(m_line, start, m_used - start);
            memo->m_map = map;
            memo->m_kept = true;
        }
    }
    std::size_t used() const { return m_used; }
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
    static const char16_t* units(const QString& text) { return reinterpret_cast<const char16_t*>(text.constData()); }

    wchar_t* room(std::size_t n)
    {
        if (m_line.size() - m_used < n)
            m_line.resize(std::max(m_used + n, m_line.size() + m_line.size() / 2));
        return &m_line[0] + m_used;
    }

    // One unit, or a surrogate pair; answers the units taken.
    std::size_t putUnit(const char16_t* from, std::size_t left)
    {
        const char16_t u = from[0];
        wchar_t* to = room(6);
        if (u < 0x20) {
            m_used += controlEscape(u, to);
            return 1;
        }
        if (!kWideIsUtf16 && (u & 0xF800) == 0xD800) {
            if (QChar::isHighSurrogate(u) && left > 1 && QChar::isLowSurrogate(from[1])) {
                *to = wchar_t(QChar::surrogateToUcs4(u, from[1]));
                ++m_used;
                return 2;
            }
            *to = wchar_t(QChar::ReplacementCharacter);
            ++m_used;
            return 1;
        }
        *to = wchar_t(u);
        ++m_used;
        return 1;
    }

    std::wstring& m_line;
    std::size_t m_used = 0;
};

namespace {

// A map's compact JSON text as the host's writer makes it (what Qt's conversion through
// QJsonObject and its compact writer make: names in the map's order, integers exact up
// to 2^53, other numbers in Qt's shortest form, infinities and NaN as null; in texts the
// controls, '"', the backslash and lone surrogates escaped), written into the line up to
// the bound; past it the rest is only measured, an escape counted as the one character
// it stands for (a text by its size, without reading it).
class BoundedJson
{
public:
    BoundedJson(LineWriter& line, std::size_t bound) : m_line(line), m_left(bound) {}

    void map(const QVariantMap& map)
    {
        const QString* previous = nullptr;
        for (auto it = map.constBegin(), end = map.constEnd(); it != end; ++it) {
            // A name held twice (insertMulti) is Qt's to resolve.
            if (previous && *previous == it.key()) {
                qtText(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
                return;
            }
            previous = &it.key();
        }
        ascii("{", 1);
        bool first = true;
        for (auto it = map.constBegin(), end = map.constEnd(); it != end; ++it) {
            if (!first)
                ascii(",", 1);
            first = false;
            text(it.key());
            ascii(":", 1);
            value(it.value());
        }
        ascii("}", 1);
    }

    bool cut() const { return m_cut; }
    std::size_t length() const { return m_length; }

private:
    void value(const QVariant& v)
    {
        const void* data = v.constData();
        switch (v.userType()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return ascii("null", 4);
        case QMetaType::Bool:
            return *static_cast<const bool*>(data) ? ascii("true", 4) : ascii("false", 5);
        case QMetaType::Int:
            return integer(*static_cast<const int*>(data));
        case QMetaType::UInt:
            return integer(*static_cast<const uint*>(data));
        case QMetaType::LongLong:
            return integer(*static_cast<const qlonglong*>(data));
        case QMetaType::ULongLong:
            return number(double(*static_cast<const qulonglong*>(data)));
        case QMetaType::Float:
            return number(double(*static_cast<const float*>(data)));
        case QMetaType::Double:
            return number(*static_cast<const double*>(data));
        case QMetaType::QString:
            return text(*static_cast<const QString*>(data));
        case QMetaType::QStringList:
            return list(*static_cast<const QStringList*>(data), [this](const QString& item) { text(item); });
        case QMetaType::QVariantList:
            return list(*static_cast<const QVariantList*>(data), [this](const QVariant& item) { value(item); });
        case QMetaType::QVariantMap:
            return map(*static_cast<const QVariantMap*>(data));
        default: {
            // Any other type as Qt converts it, the value alone in an array.
            const QByteArray inArray =
                QJsonDocument(QJsonArray{QJsonValue::fromVariant(v)}).toJson(QJsonDocument::Compact);
            return qtText(inArray.mid(1, inArray.size() - 2));
        }
        }
    }

    template <class List, class Write>
    void list(const List& items, Write write)
    {
        ascii("[", 1);
        for (int i = 0; i < items.size(); ++i) {
            if (i)
                ascii(",", 1);
            write(items.at(i));
        }
        ascii("]", 1);
    }

    void integer(qint64 n)
    {
        constexpr qint64 exact = qint64(1) << 53;
        if (n < -exact || n > exact)
            return number(double(n));
        const QByteArray digits = QByteArray::number(n);
        ascii(digits.constData(), std::size_t(digits.size()));
    }

    void number(double d)
    {
        if (!std::isfinite(d))
            return ascii("null", 4);
        const double magnitude = std::abs(d);
        const bool integral = magnitude < 18446744073709551616.0 && double(quint64(magnitude)) == magnitude;
        const QByteArray text = QByteArray::number(d, integral ? 'f' : 'g', QLocale::FloatingPointShortest);
        ascii(text.constData(), std::size_t(text.size()));
    }

    static bool plain(char16_t u) { return u >= 0x20 && u != '"' && u != '\\' && (u & 0xF800) != 0xD800; }

    // The text in quotes.
    void text(const QString& s)
    {
        const std::size_t n = std::size_t(s.size());
        m_length += n + 2;
        if (!room(1))
            return;
        write(L"\"", 1);
        const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
        const char16_t* const end = p + n;
        while (p < end) {
            const char16_t* run = p;
            const char16_t* const stop = p + std::min<std::size_t>(std::size_t(end - p), m_left);
            while (run < stop && plain(*run))
                ++run;
            if (run > p) {
                m_line.putUnits(p, std::size_t(run - p));
                m_left -= std::size_t(run - p);
                p = run;
                continue;
            }
            if (!m_left)
                break;
            if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
                if (!room(2))
                    break;
                m_line.putUnits(p, 2);
                m_left -= 2;
                p += 2;
                continue;
            }
            wchar_t escape[6];
            const std::size_t length = escapeOf(*p, escape);
            if (!room(length))
                break;
            write(escape, length);
            ++p;
        }
        if (p < end) {
            m_cut = true;
            m_left = 0;
            return;
        }
        if (room(1))
            write(L"\"", 1);
    }

    static std::size_t escapeOf(char16_t u, wchar_t* to)
    {
        static const char hex[] = "0123456789abcdef";
        switch (u) {
        case '"':
        case '\\':
            to[0] = L'\\';
            to[1] = wchar_t(u);
            return 2;
        default:
            if (u < 0x20)
                return controlEscape(u, to);
            to[0] = L'\\';
            to[1] = L'u';
            for (int k = 0; k < 4; ++k)
                to[2 + k] = wchar_t(hex[(u >> (12 - 4 * k)) & 0xf]);
            return 6;
        }
    }

    // Text Qt wrote, as it is (its escapes are written already).
    void qtText(const QByteArray& utf8)
    {
        const QString text = QString::fromUtf8(utf8);
        const std::size_t n = std::size_t(text.size());
        m_length += n;
        const std::size_t kept = std::min(n, m_left);
        if (kept < n)
            m_cut = true;
        if (!kept)
            return;
        const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
        const std::size_t whole = kept < n ? cutAt(units, kept) : kept;
        m_line.putUnits(units, whole);
        m_left = kept < n ? 0 : m_left - kept;
    }

    void ascii(const char* text, std::size_t n)
    {
        m_length += n;
        const std::size_t kept = std::min(n, m_left);
        if (kept < n)
            m_cut = true;
        wchar_t wide[24];
        for (std::size_t done = 0; done < kept;) {
            const std::size_t part = std::min<std::size_t>(kept - done, 24);
            for (std::size_t k = 0; k < part; ++k)
                wide[k] = wchar_t(uchar(text[done + k]));
            m_line.put(wide, part);
            done += part;
        }
        m_left -= kept;
    }

    // Whether n more units fit; when not, the rest is cut.
    bool room(std::size_t n)
    {
        if (n <= m_left)
            return true;
        m_cut = true;
        m_left = 0;
        return false;
    }
    void write(const wchar_t* text, std::size_t n)
    {
        m_line.put(text, n);
        m_left -= n;
    }

    LineWriter& m_line;
    std::size_t m_left;
    std::size_t m_length = 0;
    bool m_cut = false;
};

} // namespace

void LineWriter::putJson(const QVariantMap& map, JsonMemo* memo)
{
    if (memo && memo->m_kept && memo->m_map.isSharedWith(map)) {
        put(memo->m_text);
        return;
    }
    const std::size_t start = m_used;
    BoundedJson json(*this, kPayloadBound);
    json.map(map);
    if (json.cut())
        putCut(json.length());
    finishJson(map, memo, start);
}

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

// Room a payload of n units takes in a line, about.
std::size_t payloadRoom(std::size_t n)
{
    return n <= kPayloadBound ? n : kPayloadBound + kCutRoom;
}

// The line is made straight into the logger's wide string, pieces appended (so '%' in a
// message is never taken as a marker), and written with `write`.
template <class Compose>
void writeLine(Write write, std::size_t size, Compose compose)
{
    // Never destroyed: a thread may still write a line while the program ends.
    LineRoom* room = kjs::processObject<LineRoom>();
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
                             + payloadRoom(std::size_t(message.size()));
    writeLine(write, size, [&](LineWriter& line) {
        line.putLead(func);
        line.put(level, levelLength);
        line.putBounded(message);
    });
}

// A line of pieces after its lead (`leadSize` units, written by putLead).
template <class PutLead>
void writePieces(Write write, std::size_t leadSize, PutLead putLead, const wchar_t* level, std::size_t levelLength,
                 std::initializer_list<Piece> message)
{
    std::size_t size = leadSize + levelLength;
    for (const Piece& piece : message)
        size += piece.estimate();
    writeLine(write, size, [&](LineWriter& line) {
        putLead(line);
        line.put(level, levelLength);
        for (const Piece& piece : message)
            piece.writeTo(line);
    });
}

void writeLine(Write write, const Func& func, const wchar_t* level, std::size_t levelLength,
               std::initializer_list<Piece> message)
{
    writePieces(
        write, func.lead().size(), [&](LineWriter& line) { line.put(func.lead()); }, level, levelLength, message);
}

void writeLine(Write write, const QString& func, const wchar_t* level, std::size_t levelLength,
               std::initializer_list<Piece> message)
{
    writePieces(
        write, kLeadLength + std::size_t(func.size()) + lengthOf(kSeparator),
        [&](LineWriter& line) { line.putLead(func); }, level, levelLength, message);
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
        return payloadRoom(std::size_t(m_text->size()));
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
        line.putBounded(*m_text);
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

void info(const QString& func, std::initializer_list<Piece> message)
{
    writeLine(&KxLoggerLite::writeInfo, func, kInfo, lengthOf(kInfo), message);
}

void warning(const QString& func, std::initializer_list<Piece> message)
{
    writeLine(&KxLoggerLite::writeWarning, func, kWarning, lengthOf(kWarning), message);
}

void infoUnder(const wchar_t* tag, const QString& line)
{
    std::wstring text;
    LineWriter writer(text, payloadRoom(std::size_t(line.size())));
    writer.putBounded(line);
    KxLoggerLite::writeInfo(tag, writer.finish());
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
