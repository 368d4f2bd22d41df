#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>
#include <QVariantMap>

#include "orvlite_global.h"

namespace orvlite {

// Reads JSON text as QJsonDocument::fromJson does (an object or an array at the
// top after an optional UTF-8 byte-order mark, names in QJsonObject's order, the last of
// repeated names winning, numbers as Qt reads them), without the leak of Qt 5.15's reader
// on a repeated name whose first value is an object or an array: the text is checked
// first, and members that a later one of the same name replaces are cut from it before
// Qt reads it. A U+FEFF at a text's start stays too (Qt alone drops it there as a
// byte-order mark), and so do names that differ only past a NUL (Qt keeps one of them).
// Text from pages and from the service goes through here. On failure the answer is an
// empty document and `error` (when given) says why.
ORVLITE_API QJsonDocument parseJson(const QByteArray& text, QJsonParseError* error = nullptr);

// The compact JSON text of a map, the same text as
// QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(Compact)),
// written in one pass for the types a map of the service or a page holds (texts,
// booleans, numbers, nulls, lists and maps of them); any other type goes through Qt.
ORVLITE_API QString writeJson(const QVariantMap& map);

} // namespace orvlite
