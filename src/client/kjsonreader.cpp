#include "client/kjsonreader.h"

#include <QVarLengthArray>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace jsonreader {

namespace {

using Units = QVarLengthArray<QChar, 256>;

// Qt's nesting bound: 1024 arrays or objects, the top one included.
constexpr int kNestingLimit = 1024;
// An integer of up to 18 digits fits in 64 bits, whatever its digits.
constexpr int kExactDigits = 18;

// One pass over the text, by the acceptance rules of Qt's reader: the first fault ends the
// reading, with the error and the offset where it was found.
class Reader
{
public:
    explicit Reader(const QByteArray& text)
        : m_begin(text.constData()), m_at(m_begin), m_end(m_begin + text.size())
    {
    }

    QVariant document(QJsonParseError* error)
    {
        // A UTF-8 byte-order mark before the document is skipped.
        if (m_end - m_at >= 3 && uchar(m_at[0]) == 0xEF && uchar(m_at[1]) == 0xBB && uchar(m_at[2]) == 0xBF)
            m_at += 3;
        QVariant value;
        const char open = token();
        bool read = open == '{' ? object(&value) : open == '[' ? array(&value) : fail(QJsonParseError::IllegalValue);
        if (read) {
            space();
            read = m_at == m_end || fail(QJsonParseError::GarbageAtEnd);
        }
        if (error) {
            error->error = m_error;
            error->offset = read ? 0 : int(m_at - m_begin);
        }
        return read ? value : QVariant();
    }

private:
    bool fail(QJsonParseError::ParseError error)
    {
        m_error = error;
        return false;
    }

    void space()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    // The next character after blanks, consumed; 0 at the end.
    char token()
    {
        space();
        return m_at != m_end ? *m_at++ : 0;
    }

    bool enter() { return ++m_depth <= kNestingLimit || fail(QJsonParseError::DeepNesting); }

    // Past the opening bracket, up to and past the closing one.
    bool object(QVariant* out)
    {
        if (!enter())
            return false;
        QVariantMap map;
        char next = token();
        while (next != '}') {
            if (next != '"')
                return fail(QJsonParseError::UnterminatedObject);
            QString name;
            if (!string(&name))
                return false;
            if (token() != ':')
                return fail(QJsonParseError::MissingNameSeparator);
            // Of repeated names the last one wins: its value overwrites the earlier one's.
            if (!value(&map[name]))
                return false;
            next = token();
            if (next == '}')
                break;
            if (next != ',')
                return fail(QJsonParseError::UnterminatedObject);
            next = token();
            if (next == '}')
                return fail(QJsonParseError::MissingObject);
        }
        --m_depth;
        *out = map;
        return true;
    }

    bool array(QVariant* out)
    {
        if (!enter())
            return false;
        QVariantList list;
        space();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
        } else {
            for (;;) {
                list.append(QVariant());
                if (!value(&list.last()))
                    return false;
                const char next = token();
                if (next == ']')
                    break;
                if (next != ',')
                    return fail(next == 0 ? QJsonParseError::UnterminatedArray : QJsonParseError::MissingValueSeparator);
                space();
                if (m_at != m_end && *m_at == ']')
                    return fail(QJsonParseError::MissingObject);
            }
        }
        --m_depth;
        *out = list;
        return true;
    }

    bool value(QVariant* out)
    {
        space();
        if (m_at == m_end)
            return fail(QJsonParseError::IllegalValue);
        switch (*m_at++) {
        case '{':
            return object(out);
        case '[':
            return array(out);
        case '"': {
            QString text;
            if (!string(&text))
                return false;
            *out = text;
            return true;
        }
        case 't':
            return word("rue", QVariant(true), out);
        case 'f':
            return word("alse", QVariant(false), out);
        case 'n':
            return word("ull", QVariant::fromValue(nullptr), out);
        case ',':
        case ']':
        case '}':
            --m_at;
            return fail(QJsonParseError::IllegalValue);
        default:
            --m_at;
            return number(out);
        }
    }

    // The rest of a literal after its first letter.
    bool word(const char* rest, const QVariant& meaning, QVariant* out)
    {
        for (; *rest; ++rest, ++m_at) {
            if (m_at == m_end || *m_at != *rest)
                return fail(QJsonParseError::IllegalValue);
        }
        *out = meaning;
        return true;
    }

    void digits()
    {
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
    }

    // What Qt scans as a number must be one for QByteArray's conversions, and finite. An
    // integer is a qlonglong while it fits; so is any other number that is a whole one
    // within 64 bits (1.0, 1e3, -0.0), as Qt stores it; the rest are doubles.
    bool number(QVariant* out)
    {
        const char* start = m_at;
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        const char* integer = m_at;
        if (m_at != m_end && *m_at == '0')
            ++m_at;
        else
            digits();
        const int count = int(m_at - integer);
        bool integral = true;
        if (m_at != m_end && *m_at == '.') {
            integral = false;
            ++m_at;
            digits();
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '-' || *m_at == '+'))
                ++m_at;
            digits();
        }
        if (m_at == m_end)
            return fail(QJsonParseError::TerminationByNumber);
        if (integral && count > 0 && count <= kExactDigits) {
            qint64 n = 0;
            for (const char* p = integer; p != m_at; ++p)
                n = n * 10 + (*p - '0');
            *out = qlonglong(integer != start ? -n : n);
            return true;
        }
        const QByteArray text = QByteArray::fromRawData(start, int(m_at - start));
        bool ok = false;
        if (integral) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok) {
                *out = n;
                return true;
            }
        }
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return fail(QJsonParseError::IllegalNumber);
        constexpr double kTwoTo63 = 9223372036854775808.0;
        if (d >= -kTwoTo63 && d < kTwoTo63 && double(qint64(d)) == d)
            *out = qlonglong(d);
        else
            *out = d;
        return true;
    }

    // Past the opening quote, up to and past the closing one. A text of ASCII alone
    // (the usual one) is taken as it stands.
    bool string(QString* out)
    {
        const char* start = m_at;
        while (m_at != m_end) {
            const uchar c = uchar(*m_at);
            if (c == '"') {
                *out = QString::fromLatin1(start, int(m_at - start));
                ++m_at;
                return true;
            }
            if (c == '\\' || c >= 0x80)
                break;
            ++m_at;
        }
        Units units;
        for (const char* p = start; p != m_at; ++p)
            units.append(QLatin1Char(*p));
        while (m_at != m_end) {
            const uchar c = uchar(*m_at);
            if (c == '"') {
                ++m_at;
                *out = QString(units.constData(), units.size());
                return true;
            }
            if (c == '\\') {
                ++m_at;
                if (!escape(units))
                    return false;
            } else if (c < 0x80) {
                units.append(QLatin1Char(char(c)));
                ++m_at;
            } else if (!sequence(units)) {
                return false;
            }
        }
        return fail(QJsonParseError::UnterminatedString);
    }

    // Past the backslash. Any character without an escape of its own stands for itself.
    bool escape(Units& units)
    {
        if (m_at == m_end)
            return fail(QJsonParseError::IllegalEscapeSequence);
        uchar c = uchar(*m_at++);
        switch (c) {
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'u': return unicode(units);
        default: break;
        }
        if (c < 0x80) {
            units.append(QLatin1Char(char(c)));
            return true;
        }
        // An escaped byte above ASCII: Qt takes the byte sign-extended as a code point and
        // writes that code point's two surrogate halves.
        const uint code = 0xFFFFFF00u | c;
        units.append(QChar(QChar::highSurrogate(code)));
        units.append(QChar(QChar::lowSurrogate(code)));
        return true;
    }

    // Four hexadecimal digits after "\u": one UTF-16 unit, whatever it is (NUL, a lone
    // surrogate, U+FEFF); two escapes make a pair.
    bool unicode(Units& units)
    {
        if (m_end - m_at < 4)
            return fail(QJsonParseError::IllegalEscapeSequence);
        ushort unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_at[i];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return fail(QJsonParseError::IllegalEscapeSequence);
            unit = ushort(unit * 16 + digit);
        }
        m_at += 4;
        units.append(QChar(unit));
        return true;
    }

    // One UTF-8 sequence, strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
    bool sequence(Units& units)
    {
        const uchar lead = uchar(*m_at);
        int length = 0;
        uint code = 0;
        uint minimum = 0;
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
            const uchar b = uchar(m_at[i]);
            if ((b & 0xC0) != 0x80)
                return fail(QJsonParseError::IllegalUTF8String);
            code = (code << 6) | (b & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || QChar::isSurrogate(code))
            return fail(QJsonParseError::IllegalUTF8String);
        m_at += length;
        if (QChar::requiresSurrogates(code)) {
            units.append(QChar(QChar::highSurrogate(code)));
            units.append(QChar(QChar::lowSurrogate(code)));
        } else {
            units.append(QChar(ushort(code)));
        }
        return true;
    }

    const char* const m_begin;
    const char* m_at;
    const char* const m_end;
    int m_depth = 0;
    QJsonParseError::ParseError m_error = QJsonParseError::NoError;
};

} // namespace

QVariant read(const QByteArray& text, QJsonParseError* error)
{
    return Reader(text).document(error);
}

} // namespace jsonreader
