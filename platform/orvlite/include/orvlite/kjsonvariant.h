#pragma once

#include <QByteArray>
#include <QJsonParseError>
#include <QVariant>

#include "orvlite_global.h"

namespace orvlite {

// A JSON document's value as parseJson reads it and Qt converts it: a QVariantMap for an
// object, a QVariantList for an array (members as QJsonValue::toVariant gives them). The
// plain texts the copilot service answers with (integers, texts, literals, objects and
// arrays of them) are read straight into these values, without a QJsonDocument in between;
// any other text goes through parseJson. Invalid, with `error` (when given) saying why,
// for text that is no JSON document.
ORVLITE_API QVariant readJsonVariant(const QByteArray& text, QJsonParseError* error = nullptr);

} // namespace orvlite
