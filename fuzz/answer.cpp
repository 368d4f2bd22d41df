// The answer path: an answer's JSON text, read by the host core and handed to a page
// callback as its data object, on the real JavaScript core. The page's data must equal
// JSON.parse of the same text (an object; anything else gives an empty object), with
// every member an own data property, "__proto__" included.

#include <QJsonObject>

#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsontext.h>

#include "fuzzinput.h"
#include "pagecheck.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Page page;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString text = QString::fromUtf8(bytes);
    // As the callback's data: from text, and from the bytes of an answer's "data".
    const KJSVariantList fromText = KJSApiUtil::getAsynRetValList(true, QString(), text);
    const KJSVariantList fromBytes =
        KJSApiUtil::getAsynRetValList(true, QString(), JsonHelper::convertByteArrayToQJson(bytes).toVariantMap());
    FUZZ_CHECK(fromText.size() == 3 && fromBytes.size() == 3);
    const QJSValue viaText = page.page()->toScript(fromText.at(2));
    const QJSValue viaBytes = page.page()->toScript(fromBytes.at(2));
    FUZZ_CHECK(viaText.isObject() && viaBytes.isObject());
    QJSValue same = page.helper("same");
    if (text.toUtf8() == bytes)
        FUZZ_CHECK(same.call({viaText, viaBytes, false, 0}).toBool());

    if (orvlite::parseJson(bytes).isNull()) {
        // Refused text (or JSON.parse's infinities, which the reader refuses): an empty object.
        QJSValue keys = page.engine()->globalObject().property(QStringLiteral("Object")).property(QStringLiteral("keys"));
        FUZZ_CHECK(keys.call({viaBytes}).property(QStringLiteral("length")).toInt() == 0);
        return 0;
    }
    // JSON.parse is stricter than the host core's reader (which is Qt's): where it refuses,
    // only the shape above is checked.
    const QJSValue parsed = page.helper("parse").call({text});
    if (parsed.isObject() && text.toUtf8() == bytes) {
        QJSValue expected = parsed.property(QStringLiteral("value"));
        if (!expected.isObject() || expected.isArray())
            expected = page.engine()->newObject();
        // JSON -0 reads as the integer 0 in the host core.
        FUZZ_CHECK(same.call({expected, viaText, false, 0}).toBool());
    }
    return 0;
}
