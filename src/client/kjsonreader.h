#pragma once

#include <QByteArray>
#include <QJsonParseError>
#include <QVariant>

namespace jsonreader {

// The values of a JSON document as Qt's reading and its conversion to variants give them
// (QVariantMap for an object, QVariantList for an array, qlonglong for every number that
// is an integer within 64 bits, double for the others, nullptr for null), read in one
// pass without a QJsonDocument in between: Qt 5.15's reader leaks on a repeated name whose
// first value is an object or an array. Qt's laxities are kept (unknown escapes stand for
// the escaped character, raw control characters are text); of repeated names the last
// wins, and a U+FEFF at a text's start stays. Names that differ only past a NUL character
// are all kept (Qt keeps one of them). For text that is no JSON document: an invalid
// QVariant, and `error` (when given) says why and where.
QVariant read(const QByteArray& text, QJsonParseError* error = nullptr);

} // namespace jsonreader
