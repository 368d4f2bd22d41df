// JSON text as the host core reads it must be Qt's reading (acceptance and value, but
// for U+FEFF at a text's start, which Qt alone drops), without Qt's leak: the sanitizer
// reports any leak of the host core's reader, while Qt's own reading, run beside it for
// comparison, is set aside.

#include <QJsonDocument>

#include <orvlite/kjsontext.h>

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
    return 0;
}
