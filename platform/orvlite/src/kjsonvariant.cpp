/*
 * Turns JSON text into nested QVariants, with objects as maps and arrays as lists. readJsonVariant
 * first lets PlainReader walk the bytes once: value() picks a reader by the first character,
 * containers call value() again, and they all share one cursor, m_p, that moves only forward. A
 * false from a reader passes straight up with no reason recorded. The whole text is then read
 * again from its start by parseJson, which reports the error, and the resulting document is
 * converted to a map or list.
 */
#include <orvlite/kjsonvariant.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVarLengthArray>

#include <orvlite/kjsontext.h>

namespace orvlite {

namespace {

// Reads the plain part of JSON in one pass. Anything it is not sure to read as Qt does
// (fractions and exponents, long integers, -0, surrogate and NUL escapes, U+FEFF, deep
// nesting) and every malformed text stop it: the text then goes to the full reader, which
// also says what is wrong.
class PlainReader
{
public:
    PlainReader(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    // True only when one object or array, with nothing but blanks around it, fills the range.
    // `out` may already be set when this is false, as for "{} x", so it counts only on true.
    bool document(QVariant* out)
    {
        space();
        if (m_p == m_end || (*m_p != '{' && *m_p != '['))
            return false; // a byte-order mark, or no JSON document
        if (!value(out, 0))
            return false;
        space();
        return m_p == m_end;
    }

private:
    // The outermost container has depth 1, so 64 nested ones are read and a 65th stops the reader.
    // This also bounds the recursion through value().
    static constexpr int kMaxDepth = 64;
    // The largest such number is 999999999999999, while 2^53 is 9007199254740992, so a double
    // holds each of them exactly.
    static constexpr int kMaxDigits = 15; // below 2^53: the same integer whichever way read

    // Expects blanks to be skipped already: a leading blank would fall through to integer() and be
    // refused.
    bool value(QVariant* out, int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            QString text;
            if (!string(&text))
                return false;
            *out = text;
            return true;
        }
        case 't':
            return literal("true", QVariant(true), out);
        case 'f':
            return literal("false", QVariant(false), out);
        case 'n':
            return literal("null", QVariant::fromValue(nullptr), out);
        default:
            // Takes '-' and digits, but also whatever starts no JSON value. The ']' in "[1,]" ends
            // up here and is refused because integer() finds no digit.
            return integer(out);
        }
    }

    bool object(QVariant* out, int depth)
    {
        QVariantMap map;
        if (!open('}', depth))
            return false;
        while (!m_closed) {
            space();
            QString name;
            if (m_p == m_end || *m_p != '"' || !string(&name))
                return false;
            space();
            if (m_p == m_end || *m_p != ':')
                return false;
            ++m_p;
            space();
            QVariant member;
            if (!value(&member, depth))
                return false;
            map.insert(name, member); // a repeated name: the last one wins, as in Qt's reading
            // m_closed is one flag for all nesting levels, and a nested container leaves it true.
            // next() must therefore run after value() and set it again for this container before
            // the loop tests it.
            if (!next('}'))
                return false;
        }
        *out = map;
        return true;
    }

    bool array(QVariant* out, int depth)
    {
        QVariantList list;
        if (!open(']', depth))
            return false;
        while (!m_closed) {
            space();
            QVariant item;
            if (!value(&item, depth))
                return false;
            list.append(item);
            // In "[[],1]" the inner array leaves m_closed true; next() meets the comma, makes it
            // false, and the loop goes on to the 1.
            if (!next(']'))
                return false;
        }
        *out = list;
        return true;
    }

    // Past a container's opening bracket; m_closed when it is empty.
    bool open(char close, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        space();
        m_closed = m_p != m_end && *m_p == close;
        if (m_closed)
            ++m_p;
        return true;
    }

    // After a member: a comma, or the container's end (m_closed).
    bool next(char close)
    {
        space();
        if (m_p == m_end)
            return false;
        m_closed = *m_p == close;
        // Also catches what trails a value, such as the 'x' in "[truex]", so literal() need not
        // look beyond its word.
        if (!m_closed && *m_p != ',')
            return false;
        ++m_p;
        return true;
    }

    bool literal(const char* word, const QVariant& meaning, QVariant* out)
    {
        const int n = int(qstrlen(word));
        // The length is checked first so that a word cut off by the end of the text is not
        // compared past m_end.
        if (m_end - m_p < n || qstrncmp(m_p, word, uint(n)) != 0)
            return false;
        m_p += n;
        *out = meaning;
        return true;
    }

    bool integer(QVariant* out)
    {
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        const char* digits = m_p;
        qint64 n = 0;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
            // Stops before a sixteenth digit is added, so n stays below 10^15 and cannot overflow.
            if (m_p - digits == kMaxDigits)
                return false;
            n = n * 10 + (*m_p++ - '0');
        }
        const int count = int(m_p - digits);
        // Refuses a missing digit, a leading zero as in "01", and "-0", whose sign an integer
        // cannot keep. A single "0" passes.
        if (count == 0 || (count > 1 && *digits == '0') || (negative && n == 0))
            return false;
        if (m_p != m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E'))
            return false;
        *out = QVariant(qlonglong(negative ? -n : n));
        return true;
    }

    // m_p is on the opening quote at entry and past the closing one on success. Unescaped ASCII
    // text is made into a QString straight from the input; the first other character moves the
    // work to the loop with a unit buffer.
    bool string(QString* out)
    {
        const char* start = ++m_p;
        while (m_p != m_end) {
            const uchar c = uchar(*m_p);
            if (c == '"') {
                *out = QString::fromLatin1(start, int(m_p - start));
                ++m_p;
                return true;
            }
            if (c < 0x20 || c == '\\' || c >= 0x80)
                break;
            ++m_p;
        }
        QVarLengthArray<QChar, 256> units;
        // The run checked so far is ASCII, one byte to one UTF-16 unit. m_p stays on the character
        // that ended it, where the next loop goes on.
        for (const char* p = start; p != m_p; ++p)
            units.append(QLatin1Char(*p));
        while (m_p != m_end) {
            const uchar c = uchar(*m_p);
            if (c == '"') {
                ++m_p;
                *out = QString(units.constData(), units.size());
                return true;
            }
            // The full reader takes raw control characters as text, so they are left to it.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!escape(units))
                    return false;
            } else if (c < 0x80) {
                units.append(QLatin1Char(char(c)));
                ++m_p;
            } else if (!sequence(units)) {
                return false;
            }
        }
        return false;
    }

    bool escape(QVarLengthArray<QChar, 256>& units)
    {
        if (m_end - m_p < 2)
            return false;
        const char e = m_p[1];
        m_p += 2;
        switch (e) {
        case '"': units.append(QLatin1Char('"')); return true;
        case '\\': units.append(QLatin1Char('\\')); return true;
        case '/': units.append(QLatin1Char('/')); return true;
        case 'b': units.append(QLatin1Char('\b')); return true;
        case 'f': units.append(QLatin1Char('\f')); return true;
        case 'n': units.append(QLatin1Char('\n')); return true;
        case 'r': units.append(QLatin1Char('\r')); return true;
        case 't': units.append(QLatin1Char('\t')); return true;
        case 'u': break;
        // An escape such as \q is no error to the full reader, which keeps the character itself.
        default: return false;
        }
        if (m_end - m_p < 4)
            return false;
        ushort unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_p[i];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            // Each digit shifts the earlier ones up by four bits: 00e9 goes 0, 0, 14, then 14 * 16
            // + 9 = 233.
            unit = ushort(unit * 16 + digit);
        }
        if (unit == 0 || unit == 0xFEFF || QChar::isSurrogate(unit))
            return false;
        m_p += 4;
        units.append(QChar(unit));
        return true;
    }

    // One well-formed UTF-8 sequence of a character other than U+FEFF.
    bool sequence(QVarLengthArray<QChar, 256>& units)
    {
        const uchar lead = uchar(*m_p);
        int n = 0;
        uint code = 0;
        // Leads C0 and C1 could only begin overlong forms, so leaving them out means that two-byte
        // sequences need no minimum check below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (m_end - m_p < n)
            return false;
        for (int i = 1; i < n; ++i) {
            const uchar b = uchar(m_p[i]);
            if ((b & 0xC0) != 0x80)
                return false;
            // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9.
            code = (code << 6) | (b & 0x3F);
        }
        // Overlong forms show up as too small a code: E0 80 AF decodes to 0x2F, below the 0x800
        // where three bytes begin.
        if ((n == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFEFF))
            || (n == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        m_p += n;
        // A QChar is 16 bits wide, so U+1F600 is stored as the pair D83D DE00.
        if (QChar::requiresSurrogates(code)) {
            units.append(QChar(QChar::highSurrogate(code)));
            units.append(QChar(QChar::lowSurrogate(code)));
        } else {
            units.append(QChar(ushort(code)));
        }
        return true;
    }

    void space()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    const char* m_p;
    const char* const m_end;
    bool m_closed = false;
};

} // namespace

QVariant readJsonVariant(const QByteArray& text, QJsonParseError* error)
{
    QVariant value;
    if (PlainReader(text.constData(), text.constData() + text.size()).document(&value)) {
        // parseJson sets the error on the other path; here it must be reset, as the caller's
        // struct may hold an earlier one.
        if (error)
            *error = QJsonParseError{0, QJsonParseError::NoError};
        return value;
    }
    const QJsonDocument document = parseJson(text, error);
    if (document.isObject())
        return document.object().toVariantMap();
    if (document.isArray())
        return document.array().toVariantList();
    // Refused text gives an invalid QVariant, unlike a JSON null within a container, which is a
    // valid variant holding nullptr.
    return QVariant();
}

} // namespace orvlite
