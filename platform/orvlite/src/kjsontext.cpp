#include <orvlite/kjsontext.h>

#include <QHash>
#include <QJsonObject>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace orvlite {

namespace {

// Qt's own nesting bound: 1024 arrays or objects, the top one included.
constexpr int kNestingLimit = 1024;

// Checks text by Qt's acceptance rules (its laxities included: unknown escapes stand for
// the escaped character, raw control characters are text, numbers are what QByteArray's
// conversions read) and finds what the text given to Qt must not contain: members that a
// later member of the same name replaces (Qt leaks only while it drops such members
// itself), U+FEFF written as UTF-8 inside a text (which Qt drops as a byte-order mark
// at a text's start; its escape is kept) and NUL written raw inside a name (Qt compares
// names it keeps as UTF-8 only up to a NUL, so it would take two names for one and drop
// a member; an escaped name is compared whole). Text without any goes to Qt as it is.
class Scanner
{
public:
    explicit Scanner(const QByteArray& text) : m_at(text.constData()), m_end(text.constData() + text.size()), m_begin(m_at) {}

    // False with the reason and its offset when Qt would refuse the text.
    bool scan(QJsonParseError* error)
    {
        // A UTF-8 byte-order mark before the text is skipped, as Qt does.
        if (m_end - m_at >= 3 && uchar(m_at[0]) == 0xEF && uchar(m_at[1]) == 0xBB && uchar(m_at[2]) == 0xBF)
            m_at += 3;
        const char token = nextToken();
        if (token == '[')
            readArray();
        else if (token == '{')
            readObject();
        else
            fail(QJsonParseError::IllegalValue);
        if (m_error == QJsonParseError::NoError) {
            skipSpace();
            if (m_at < m_end)
                fail(QJsonParseError::GarbageAtEnd);
        }
        if (error) {
            error->error = m_error;
            error->offset = m_error == QJsonParseError::NoError ? 0 : int(m_at - m_begin);
        }
        return m_error == QJsonParseError::NoError;
    }

    // What to change before Qt reads the text: bytes [from, to) become `with`.
    struct Edit
    {
        int from;
        int to;
        const char* with;
        bool operator<(const Edit& other) const { return from < other.from; }
    };
    const QVector<Edit>& edits() const { return m_edits; }

private:
    bool fail(QJsonParseError::ParseError error)
    {
        if (m_error == QJsonParseError::NoError)
            m_error = error;
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    // The next character after blanks, consumed; 0 at the end.
    char nextToken()
    {
        skipSpace();
        return m_at < m_end ? *m_at++ : 0;
    }

    bool enter()
    {
        return ++m_depth <= kNestingLimit || fail(QJsonParseError::DeepNesting);
    }

    bool readArray()
    {
        if (!enter())
            return false;
        skipSpace();
        if (m_at < m_end && *m_at == ']') {
            ++m_at;
            --m_depth;
            return true;
        }
        for (;;) {
            if (!readValue())
                return false;
            const char token = nextToken();
            if (token == ']')
                break;
            if (token != ',')
                return fail(token == 0 ? QJsonParseError::UnterminatedArray : QJsonParseError::MissingValueSeparator);
            skipSpace();
            if (m_at < m_end && *m_at == ']')
                return fail(QJsonParseError::MissingObject);
        }
        --m_depth;
        return true;
    }

    bool readObject()
    {
        if (!enter())
            return false;
        char token = nextToken();
        if (token == '}') {
            --m_depth;
            return true;
        }
        QVector<int> starts;         // where each member's name begins
        QHash<QString, int> members; // name -> index of its latest member
        for (;;) {
            if (token != '"')
                return fail(QJsonParseError::UnterminatedObject);
            starts.append(int(m_at - 1 - m_begin));
            QString name;
            if (!readString(&name))
                return false;
            auto seen = members.find(name);
            if (seen != members.end()) {
                // The earlier member, up to where the one after it begins.
                m_edits.append(Edit{starts.at(seen.value()), starts.at(seen.value() + 1), ""});
                seen.value() = starts.size() - 1;
            } else {
                members.insert(name, starts.size() - 1);
            }
            if (nextToken() != ':')
                return fail(QJsonParseError::MissingNameSeparator);
            if (!readValue())
                return false;
            token = nextToken();
            if (token == '}')
                break;
            if (token != ',')
                return fail(QJsonParseError::UnterminatedObject);
            token = nextToken();
            if (token == '}')
                return fail(QJsonParseError::MissingObject);
        }
        --m_depth;
        return true;
    }

    bool readWord(const char* rest)
    {
        for (; *rest; ++rest, ++m_at) {
            if (m_at >= m_end || *m_at != *rest)
                return fail(QJsonParseError::IllegalValue);
        }
        return true;
    }

    bool readValue()
    {
        skipSpace();
        if (m_at >= m_end)
            return fail(QJsonParseError::IllegalValue);
        switch (*m_at++) {
        case 'n':
            return readWord("ull");
        case 't':
            return readWord("rue");
        case 'f':
            return readWord("alse");
        case '"':
            return readString(nullptr);
        case '[':
            return readArray();
        case '{':
            return readObject();
        case ',':
        case ']':
        case '}':
            --m_at;
            return fail(QJsonParseError::IllegalValue);
        default:
            --m_at;
            return readNumber();
        }
    }

    void skipDigits()
    {
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
    }

    // What Qt scans as a number must be one for QByteArray's conversions, and finite.
    bool readNumber()
    {
        const char* start = m_at;
        bool integral = true;
        if (m_at < m_end && *m_at == '-')
            ++m_at;
        if (m_at < m_end && *m_at == '0')
            ++m_at;
        else
            skipDigits();
        if (m_at < m_end && *m_at == '.') {
            integral = false;
            ++m_at;
            skipDigits();
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            ++m_at;
            if (m_at < m_end && (*m_at == '-' || *m_at == '+'))
                ++m_at;
            skipDigits();
        }
        if (m_at >= m_end)
            return fail(QJsonParseError::TerminationByNumber);
        const QByteArray number = QByteArray::fromRawData(start, int(m_at - start));
        bool ok = false;
        if (integral) {
            number.toLongLong(&ok);
            if (ok)
                return true;
        }
        const double d = number.toDouble(&ok);
        return (ok && std::isfinite(d)) || fail(QJsonParseError::IllegalNumber);
    }

    // Names are decoded to find repeats; values are only checked.
    static void put(QString* text, QChar c)
    {
        if (text)
            text->append(c);
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool readEscape(QString* text)
    {
        if (m_at >= m_end)
            return fail(QJsonParseError::IllegalEscapeSequence);
        const uchar c = uchar(*m_at++);
        switch (c) {
        case 'b':
            put(text, QChar('\b'));
            return true;
        case 'f':
            put(text, QChar('\f'));
            return true;
        case 'n':
            put(text, QChar('\n'));
            return true;
        case 'r':
            put(text, QChar('\r'));
            return true;
        case 't':
            put(text, QChar('\t'));
            return true;
        case 'u': {
            if (m_end - m_at < 4)
                return fail(QJsonParseError::IllegalEscapeSequence);
            ushort unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = hexValue(m_at[i]);
                if (d < 0)
                    return fail(QJsonParseError::IllegalEscapeSequence);
                unit = ushort(unit * 16 + d);
            }
            m_at += 4;
            put(text, QChar(unit)); // lone surrogates stay what they are
            return true;
        }
        default:
            if (c >= 0x80) {
                // Qt reads an escaped byte of a UTF-8 sequence as a sign-extended code point
                // and writes its surrogate halves; names must be decoded as Qt decodes them.
                const uint code = 0xFFFFFF00u | c;
                put(text, QChar(ushort((code >> 10) + 0xD7C0)));
                put(text, QChar(ushort((code & 0x3FF) + 0xDC00)));
                return true;
            }
            // Any other escaped character stands for itself ('"', '\\', '/' among them).
            put(text, QChar(c));
            return true;
        }
    }

    static bool continuation(uchar c) { return (c & 0xC0) == 0x80; }

    // One UTF-8 sequence, strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
    bool readUtf8(QString* text)
    {
        const uchar lead = uchar(*m_at);
        int length = 0;
        uint code = 0, minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            return fail(QJsonParseError::IllegalUTF8String);
        }
        if (m_end - m_at < length)
            return fail(QJsonParseError::IllegalUTF8String);
        for (int i = 1; i < length; ++i) {
            const uchar c = uchar(m_at[i]);
            if (!continuation(c))
                return fail(QJsonParseError::IllegalUTF8String);
            code = (code << 6) | (c & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return fail(QJsonParseError::IllegalUTF8String);
        m_at += length;
        if (QChar::requiresSurrogates(code)) {
            put(text, QChar(QChar::highSurrogate(code)));
            put(text, QChar(QChar::lowSurrogate(code)));
        } else {
            put(text, QChar(ushort(code)));
        }
        return true;
    }

    // After the opening quote, up to and including the closing one.
    bool readString(QString* text)
    {
        for (;;) {
            if (m_at >= m_end)
                return fail(QJsonParseError::UnterminatedString);
            const uchar c = uchar(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                ++m_at;
                if (!readEscape(text))
                    return false;
            } else if (c < 0x80) {
                if (c == 0 && text) {
                    const int at = int(m_at - m_begin);
                    m_edits.append(Edit{at, at + 1, "\\u0000"});
                }
                put(text, QChar(c));
                ++m_at;
            } else {
                const char* sequence = m_at;
                if (!readUtf8(text))
                    return false;
                if (m_at - sequence == 3 && uchar(sequence[0]) == 0xEF && uchar(sequence[1]) == 0xBB
                    && uchar(sequence[2]) == 0xBF) {
                    const int at = int(sequence - m_begin);
                    m_edits.append(Edit{at, at + 3, "\\ufeff"});
                }
            }
        }
    }

    const char* m_at;
    const char* const m_end;
    const char* const m_begin;
    int m_depth = 0;
    QJsonParseError::ParseError m_error = QJsonParseError::NoError;
    QVector<Edit> m_edits;
};

// Writes what Qt's conversion through QJsonObject and its compact writer writes: names in
// the map's order, integers exact up to 2^53 and beyond as the double Qt makes of them,
// numbers in Qt's shortest form, infinities and NaN as null; in texts only controls, '"',
// the backslash and lone surrogates escaped (those as \u and four lower-case digits).
// Written into a buffer of its own first: QString's appends each check for sharing and room.
class Writer
{
    using Unit = char16_t;

public:

    bool map(const QVariantMap& map)
    {
        put('{');
        const QString* previous = nullptr;
        for (auto it = map.constBegin(), end = map.constEnd(); it != end; ++it) {
            const QString& name = it.key();
            // A name held twice (insertMulti) is Qt's to resolve.
            if (previous && previous->size() == name.size() && *previous == name)
                return false;
            text(name, previous ? ',' : 0, ':');
            previous = &name;
            if (!value(it.value()))
                return false;
        }
        put('}');
        return true;
    }

    // Exactly as long as the text: it may be kept (a request's data while it waits).
    QString result() const { return QString(reinterpret_cast<const QChar*>(m_out.constData()), int(m_used)); }

private:
    // Room for n more units; the buffer grows by doubling, written units stay.
    Unit* room(size_t n)
    {
        if (size_t(m_out.size()) - m_used < n)
            m_out.resize(int(std::max(size_t(m_out.size()) * 2, m_used + n + 64)));
        return m_out.data() + m_used;
    }
    void done(Unit* at) { m_used = size_t(at - m_out.data()); }

    bool value(const QVariant& v)
    {
        const void* data = v.constData();
        switch (v.userType()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            put("null", 4);
            return true;
        case QMetaType::Bool:
            if (*static_cast<const bool*>(data))
                put("true", 4);
            else
                put("false", 5);
            return true;
        case QMetaType::Int:
            integer(*static_cast<const int*>(data));
            return true;
        case QMetaType::UInt:
            integer(*static_cast<const uint*>(data));
            return true;
        case QMetaType::LongLong:
            integer(*static_cast<const qlonglong*>(data));
            return true;
        case QMetaType::ULongLong:
            number(double(*static_cast<const qulonglong*>(data)));
            return true;
        case QMetaType::Float:
            number(double(*static_cast<const float*>(data)));
            return true;
        case QMetaType::Double:
            number(*static_cast<const double*>(data));
            return true;
        case QMetaType::QString:
            text(*static_cast<const QString*>(data), 0, 0);
            return true;
        case QMetaType::QStringList: {
            put('[');
            const auto& list = *static_cast<const QStringList*>(data);
            for (int i = 0; i < list.size(); ++i)
                text(list.at(i), i ? ',' : 0, 0);
            put(']');
            return true;
        }
        case QMetaType::QVariantList: {
            put('[');
            const auto& list = *static_cast<const QVariantList*>(data);
            for (int i = 0; i < list.size(); ++i) {
                if (i)
                    put(',');
                if (!value(list.at(i)))
                    return false;
            }
            put(']');
            return true;
        }
        case QMetaType::QVariantMap:
            return map(*static_cast<const QVariantMap*>(data));
        default:
            return false;
        }
    }

    void integer(qint64 n)
    {
        constexpr qint64 exact = qint64(1) << 53;
        if (n < -exact || n > exact) {
            number(double(n));
            return;
        }
        char digits[20];
        int at = int(sizeof digits);
        quint64 rest = quint64(n < 0 ? -n : n);
        do {
            digits[--at] = char('0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (n < 0)
            digits[--at] = '-';
        put(digits + at, size_t(int(sizeof digits) - at));
    }

    void number(double d)
    {
        if (!std::isfinite(d)) {
            put("null", 4);
            return;
        }
        // Integral values below 2^64 are written in full.
        const double magnitude = std::abs(d);
        const bool integral = magnitude < 18446744073709551616.0 && double(quint64(magnitude)) == magnitude;
        const QByteArray text = QByteArray::number(d, integral ? 'f' : 'g', QLocale::FloatingPointShortest);
        put(text.constData(), size_t(text.size()));
    }

    static bool plain(char16_t u) { return u >= 0x20 && u != '"' && u != '\\' && (u & 0xF800) != 0xD800; }

    static constexpr int kBlock = 8;

    // Copies a block of units, checking them all at once (the compiler does several at a
    // time); nonzero when one needs care.
    static unsigned block(Unit* o, const char16_t* p)
    {
        unsigned special = 0;
        for (int k = 0; k < kBlock; ++k) {
            o[k] = Unit(p[k]);
            special |= unsigned(!plain(p[k]));
        }
        return special;
    }

    // The text in quotes, with `before` and `after` around it (0: none).
    void text(const QString& s, char before, char after)
    {
        const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
        const char16_t* const end = p + s.size();
        // Room for the text as it is and a block beyond it; escapes ask for more where they
        // come.
        Unit* o = room(size_t(s.size()) + 4 + kBlock);
        if (before)
            *o++ = Unit(before);
        *o++ = Unit('"');
        while (p < end) {
            const int n = int(std::min<ptrdiff_t>(end - p, kBlock));
            unsigned special;
            if (n == kBlock) {
                special = block(o, p);
            } else {
                // The last units, checked as a block filled up with plain ones.
                char16_t last[kBlock] = {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'};
                for (int k = 0; k < n; ++k)
                    last[k] = p[k];
                special = block(o, last);
            }
            if (!special) {
                p += n;
                o += n;
                continue;
            }
            for (const char16_t* const stop = p + n; p < stop; ++p) {
                const char16_t u = *p;
                if (plain(u)) {
                    *o++ = Unit(u);
                } else if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
                    *o++ = Unit(u);
                    *o++ = Unit(p[1]);
                    ++p;
                } else {
                    done(o);
                    o = escape(room(size_t(end - p) + 8 + kBlock), u);
                }
            }
        }
        *o++ = Unit('"');
        if (after)
            *o++ = Unit(after);
        done(o);
    }

    static Unit* escape(Unit* o, char16_t u)
    {
        static const char hex[] = "0123456789abcdef";
        *o++ = Unit('\\');
        switch (u) {
        case '"': *o++ = Unit('"'); break;
        case '\\': *o++ = Unit('\\'); break;
        case '\b': *o++ = Unit('b'); break;
        case '\f': *o++ = Unit('f'); break;
        case '\n': *o++ = Unit('n'); break;
        case '\r': *o++ = Unit('r'); break;
        case '\t': *o++ = Unit('t'); break;
        default:
            *o++ = Unit('u');
            *o++ = Unit(hex[(u >> 12) & 0xf]);
            *o++ = Unit(hex[(u >> 8) & 0xf]);
            *o++ = Unit(hex[(u >> 4) & 0xf]);
            *o++ = Unit(hex[u & 0xf]);
        }
        return o;
    }

    void put(char c)
    {
        Unit* o = room(1);
        *o++ = Unit(c);
        done(o);
    }
    void put(const char* ascii, size_t n)
    {
        Unit* o = room(n);
        for (size_t i = 0; i < n; ++i)
            *o++ = Unit(ascii[i]);
        done(o);
    }

    QVarLengthArray<Unit, 512> m_out;
    size_t m_used = 0; // units of the buffer written so far
};

} // namespace

QString writeJson(const QVariantMap& map)
{
    Writer writer;
    if (writer.map(map))
        return writer.result();
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QJsonDocument parseJson(const QByteArray& text, QJsonParseError* error)
{
    Scanner scanner(text);
    if (!scanner.scan(error))
        return QJsonDocument();
    if (scanner.edits().isEmpty())
        return QJsonDocument::fromJson(text, error);
    // An edit inside a replaced member goes with the member.
    QVector<Scanner::Edit> edits = scanner.edits();
    std::sort(edits.begin(), edits.end());
    QByteArray kept;
    kept.reserve(text.size() + 6 * edits.size());
    int from = 0;
    for (const Scanner::Edit& edit : qAsConst(edits)) {
        if (edit.from < from)
            continue;
        kept.append(text.constData() + from, edit.from - from);
        kept.append(edit.with);
        from = edit.to;
    }
    kept.append(text.constData() + from, text.size() - from);
    return QJsonDocument::fromJson(kept, error);
}

} // namespace orvlite
