// JSON text as the host core reads it must be Qt's reading (acceptance and value, but
// for U+FEFF at a text's start, which Qt alone drops), without Qt's leak: the sanitizer
// reports any leak of the host core's reader, while Qt's own reading, run beside it for
// comparison, is set aside. The module's own reader, which builds Qt's values straight
// from the text, must give the document's values, types included, and its error.

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <string>

#include <orvlite/kjsontext.h>

#include "client/kjsonreader.h"
#include "fuzzinput.h"

namespace {

// Whether an object of the text (one Qt accepts) names a member twice. Qt sorts an object's
// members with an unstable sort and keeps one of the same-named ones, which is the last
// only while the object is small; the host core's reader keeps the last one always (its
// tests pin that). Names are compared loosely (an escape by the escaped character, every
// byte and escape above ASCII alike), so a repeat is never missed. Names that agree up to a
// raw NUL count as repeats too: Qt compares the names it keeps as UTF-8 only that far (and
// then by length), so it takes two such names of one length for one, and orders others
// apart from the host core's reader, which keeps them all in their order.
bool repeatsAName(const QByteArray& text)
{
    QVector<QSet<QByteArray>> objects; // the names of each open object, innermost last
    QVector<bool> isObject;
    const char* at = text.constData();
    const char* const end = at + text.size();
    bool expectName = false;
    while (at < end) {
        const char c = *at++;
        if (c == '{') {
            isObject.append(true);
            objects.append(QSet<QByteArray>());
            expectName = true;
        } else if (c == '[') {
            isObject.append(false);
            expectName = false;
        } else if (c == '}' || c == ']') {
            if (!isObject.isEmpty() && isObject.takeLast())
                objects.removeLast();
            expectName = false;
        } else if (c == ',') {
            expectName = !isObject.isEmpty() && isObject.last();
        } else if (c == '"') {
            QByteArray name;
            int nul = -1; // where Qt stops comparing the name
            while (at < end && *at != '"') {
                char u = *at++;
                if (u == '\0' && nul < 0)
                    nul = name.size();
                if (u == '\\' && at < end) {
                    u = *at++;
                    if (u == 'u') {
                        const QByteArray hex = QByteArray(at, int(std::min<ptrdiff_t>(4, end - at)));
                        at += hex.size();
                        const uint code = hex.toUInt(nullptr, 16);
                        u = code < 0x80 ? char(code) : char(0x80);
                    } else if (u == 'b' || u == 'f' || u == 'n' || u == 'r' || u == 't') {
                        u = "\b\f\n\r\t"[std::string("bfnrt").find(u)];
                    }
                }
                if (uchar(u) < 0x80)
                    name.append(u);
                else if (!name.endsWith(char(0x80))) // a run of them is one, however written
                    name.append(char(0x80));
            }
            if (nul >= 0)
                name = name.left(nul) + '\0';
            ++at; // the closing quote
            if (expectName) {
                if (objects.last().contains(name))
                    return true;
                objects.last().insert(name);
                expectName = false;
            }
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    QJsonParseError ours;
    const QJsonDocument document = orvlite::parseJson(text, &ours);
    // Qt's reading of the same text with every raw U+FEFF written as its escape (past a
    // byte-order mark at the very start, which both skip).
    const int start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArray escaped = text.left(start) + text.mid(start).replace("\xEF\xBB\xBF", "\\ufeff");
    QJsonParseError qts, qtsEscaped;
    QJsonDocument reference;
    {
        fuzz::LeaksIgnored ignored;
        QJsonDocument::fromJson(text, &qts);
        reference = QJsonDocument::fromJson(escaped, &qtsEscaped);
    }
    FUZZ_CHECK((ours.error == QJsonParseError::NoError) == (qts.error == QJsonParseError::NoError));
    FUZZ_CHECK(document.isNull() == (ours.error != QJsonParseError::NoError));
    if (qts.error == QJsonParseError::NoError && qtsEscaped.error == QJsonParseError::NoError && !repeatsAName(text))
        FUZZ_CHECK(document == reference);

    QJsonParseError mine;
    const QVariant value = jsonreader::read(text, &mine);
    const QVariant expected = document.isObject()  ? QVariant(document.object().toVariantMap())
                              : document.isArray() ? QVariant(document.array().toVariantList())
                                                   : QVariant();
    // Streamed, types and values compare bit for bit (QVariant's == takes 1 and 1.0 as equal).
    const auto streamed = [](const QVariant& v) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << v;
        return bytes;
    };
    FUZZ_CHECK(streamed(value) == streamed(expected));
    FUZZ_CHECK(mine.error == ours.error);
    FUZZ_CHECK(mine.error == QJsonParseError::NoError || mine.offset == ours.offset);
    return 0;
}
