// A page's values read the same whatever the user's locale. On Windows ctest also runs
// these under a German and a French user locale (TESSIVANE_USER_DECIMAL names the decimal
// separator the system's own user-locale conversions then use), where a conversion that
// follows the user's locale reads "2.5" as 25 and writes 1234.5 as "1234,5".

#include <gtest/gtest.h>

#include <cstdlib>

#include "jsobject/kjsargs.h"
#include "jsobject/kjsonvalue.h"

namespace {

QString userLocaleText(double value)
{
    VARIANT source;
    VARIANT text;
    VariantInit(&source);
    VariantInit(&text);
    source.vt = VT_R8;
    source.dblVal = value;
    QString out;
    if (SUCCEEDED(VariantChangeType(&text, &source, 0, VT_BSTR)))
        out = QString::fromUtf16(reinterpret_cast<const ushort*>(text.bstrVal), int(SysStringLen(text.bstrVal)));
    VariantClear(&text);
    return out;
}

} // namespace

TEST(InvariantLocale, TheLocaleUnderTestIsInEffect)
{
    const char* decimal = std::getenv("TESSIVANE_USER_DECIMAL");
    if (!decimal)
        GTEST_SKIP() << "runs under the user's own locale";
    EXPECT_EQ(userLocaleText(1234.5), QStringLiteral("1234") + QString::fromUtf8(decimal) + QStringLiteral("5"));
}

TEST(InvariantLocale, NumbersReadAsTextWithAPoint)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{1234.5, "1234.5"}, {2.5, "2.5"}, {-0.25, "-0.25"}, {1e21, "1E+21"}};
    for (const auto& c : cases) {
        KJSVariant item = KJSVariant::fromDouble(c.value);
        JSApiArguments arguments{1, &item};
        EXPECT_EQ(kjs::readText(&arguments, 0), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(InvariantLocale, TextReadsAsNumbersWithAPoint)
{
    const struct
    {
        const char* text;
        double number;
        qint32 integer;
    } cases[] = {{"2.5", 2.5, 2}, {"1234.5", 1234.5, 1234}, {"1234", 1234, 1234}, {"-0.5", -0.5, 0}};
    for (const auto& c : cases) {
        KJSONValue* json = new KJSONValue;
        json->setString(QStringLiteral("n"), QString::fromLatin1(c.text));
        EXPECT_EQ(json->getDouble(QStringLiteral("n"), -1), c.number) << c.text;
        EXPECT_EQ(json->getInt(QStringLiteral("n"), -1), c.integer) << c.text;
        json->Release();
    }
}
