// JSON text as the host core reads it must be Qt's reading (acceptance and value, but
// for U+FEFF at a text's start, which Qt alone drops), without Qt's leak: the sanitizer
// reports any leak of the host core's reader, while Qt's own reading, run beside it for
// comparison, is set aside. The reading straight into Qt's values must give the document's
// values, types included, and its error.

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <orvlite/kjsontext.h>
#include <orvlite/kjsonvariant.h>

#include "fuzzinput.h"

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
    if (qts.error == QJsonParseError::NoError && qtsEscaped.error == QJsonParseError::NoError)
        FUZZ_CHECK(document == reference);

    QJsonParseError mine;
    const QVariant value = orvlite::readJsonVariant(text, &mine);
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
