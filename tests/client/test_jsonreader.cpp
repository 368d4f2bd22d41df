// The module's JSON reader must give what parseJson and Qt's conversion give: the same
// types (an integer stays an integer, null stays null), the same values and, for text
// that is no JSON document, the same error at the same offset.

#include <gtest/gtest.h>

#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>

#include <limits>

#include <orvlite/kjsontext.h>

#include "client/kjsonreader.h"

namespace {

// What the answer path read before: Qt's document, then its conversion.
QVariant throughDocument(const QByteArray& text, QJsonParseError* error)
{
    const QJsonDocument document = orvlite::parseJson(text, error);
    if (document.isObject())
        return document.object().toVariantMap();
    if (document.isArray())
        return document.array().toVariantList();
    return QVariant();
}

// Types and values, bit for bit (QVariant's == would take 1 and 1.0, or 0 and -0, as equal).
QByteArray streamed(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

void expectSameReading(const QByteArray& text)
{
    QJsonParseError expectedError{-1, QJsonParseError::NoError};
    QJsonParseError error{-1, QJsonParseError::NoError};
    const QVariant expected = throughDocument(text, &expectedError);
    const QVariant value = jsonreader::read(text, &error);
    EXPECT_EQ(value.isValid(), expected.isValid()) << text.toStdString();
    EXPECT_TRUE(streamed(value) == streamed(expected)) << text.toStdString();
    EXPECT_EQ(error.error, expectedError.error) << text.toStdString();
    if (expectedError.error != QJsonParseError::NoError) {
        EXPECT_EQ(error.offset, expectedError.offset) << text.toStdString();
    }
}

QByteArray nested(int depth, const char* open, const char* inner, const char* close)
{
    return QByteArray(open).repeated(depth) + inner + QByteArray(close).repeated(depth);
}

TEST(JsonReader, ReadsWhatTheDocumentGives)
{
    const QByteArray texts[] = {
        // what the service sends
        R"({"error_code":"","msg_finished":true,"data":{"text":"part","index":3}})",
        R"({"member":"copilotIpcCall","method":"get_guide_content","params":{"data":"{\"scene\":\"writer\"}","ext":{},"source":"bench"}})",
        R"({"a":1,"b":"x","c":true,"d":false,"e":null,"f":[1,"2",[3,[]],{}],"g":{"h":{}}})",
        " \t\r\n{ \"a\" : [ 1 , 2 ] ,\"b\":{ } } \n",
        "[]", "[[]]", "{}", R"([1,"two",null,{"x":[]}])",
        // names: repeated (the last wins, whatever the first held), empty, special, escaped
        R"({"a":1,"a":{"b":2}})", R"({"a":{"x":[1]},"a":2})", R"({"":1,"__proto__":{"p":1},"constructor":2})",
        R"({"k\u00e9y":1,"\u4e2d":2,"z":0,"A":1})", R"({"a":[1],"b":0,"a":{"c":{"d":[]}},"a":"last"})",
        R"({"\u0061":1,"a":2})", "{\"\xC3\xA9\":1,\"\\u00e9\":2}",
        QByteArray("{\"\0a\":{\"x\":[]},\"\0b\":{},\"\\u0000a\":[1],\"\0\":[{\"\0\0\":1,\"\0\x01\":2}]}", 59),
        // texts: escapes, raw UTF-8 of every length, raw control characters
        R"({"s":"q\"b\\s\/b\bf\fn\nr\rt\t\u00e9\u4E2D\u007f"})", "{\"s\":\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\x7F\"}",
        "{\"s\":\"\x01\x1F\"}", R"({"s":"\q\'\ "})",
        // escapes of NUL, of surrogates (paired, lone, the wrong way round) and of U+FEFF
        R"({"s":"\ud83d\ude00"})", R"({"s":"\ud800"})", R"({"s":"\udc00x"})", R"({"s":"\ude00\ud83d"})",
        R"({"s":"\u0000"})", R"({"s":"a\u0000b"})", R"({"s":"\ufeff"})", R"({"s":"\uFEFFx\ufeff"})",
        R"({"\ud800":1,"\u0000":2,"\ufeff":3})",
        // an escaped byte above ASCII stands for itself as Qt widens it
        "{\"s\":\"\\\xC3\"}", "{\"s\":\"\\\xFF\"}", "{\"\\\x80\":1}",
        // U+FEFF raw: before the document (a byte-order mark), at a text's start and after it
        "{\"s\":\"\xEF\xBB\xBFx\"}", "\xEF\xBB\xBF{\"a\":1}", "\xEF\xBB\xBF[\"\xEF\xBB\xBF\"]",
        "{\"s\":\"x\xEF\xBB\xBF\"}", "{\"\xEF\xBB\xBFk\":\"a\xEF\xBB\xBF\xEF\xBB\xBF\"}",
        "{\"\xEF\xBB\xBF\":1,\"\\ufeff\":2}",
        // integers: up to 18 digits, past 2^53, about and past 2^63 (a double beyond)
        R"([0,-1,7,123456789012345,-123456789012345])", R"([1234567890123456,9007199254740993,9223372036854775807])",
        R"([999999999999999999,-999999999999999999,1000000000000000000,-1000000000000000000])",
        R"([9007199254740992,9007199254740993,-9007199254740993,18014398509481985])",
        R"([9223372036854775806,-9223372036854775807,-9223372036854775808])",
        R"([9223372036854775808,-9223372036854775809,18446744073709551615,18446744073709551616])",
        R"([99999999999999999999,-99999999999999999999,123456789012345678901234567890])",
        // -0, fractions and exponents (a whole number within 64 bits is an integer)
        R"([99999999999999999999,-0,1.5,-0.0,1e3,1E-2,2.50])", R"([-0,-0.0,-0e0,-0E+5,0.0,0e-3,-0.000])",
        R"([1.0,-1.0,1e0,1E+0,12.5e1,1.25E-1,0.1,0.30000000000000004,-2.5e-3])",
        R"([1e18,9.223372036854775807e18,9.2233720368547758e18,-9.223372036854775808e18,-9.2233720368547765e18])",
        R"([1e19,1.7976931348623157e308,-1.7976931348623157e308,4.9e-324,2.2250738585072014e-308])",
        R"([1e-400,-1e-400,123.456e-2,5e-1])", R"({"a":1.5,"b":{"c":[2e2,-3.25]}})",
        // not JSON, or not a document: the error and its offset
        "", " ", "{", "[", "}", R"({"a"})", R"({"a":})", R"({"a":1,})", "[1,]", "[1 2]", R"({"a" 1})", "{'a':1}",
        "tru", R"({"a":tru})", R"({"a":nul})", R"({"a":True})", "\"text\"", "123", "null", "{} x", "[]]",
        "[01]", "[1.]", "[-]", "[+1]", "[.5]", "[1e]", "[0x10]", R"({"a":"x)", R"({"a":"\x"})", R"({"a":"\u12"})",
        "{\"a\":\"\x01\"}", "{\"a\":\"\t\"}", "{\"s\":\"\xC0\x80\"}", "{\"s\":\"\xC1\xBF\"}", "{\"s\":\"\xE0\x80\xAF\"}",
        "{\"s\":\"\xED\xA0\x80\"}", "{\"s\":\"\xF4\x90\x80\x80\"}", "{\"s\":\"\xF5\x80\x80\x80\"}", "{\"s\":\"\xE4\xB8\"}",
        "{\"s\":\"\x80\"}", "{\"s\":\"\xFF\"}", QByteArray("{\"a\":1}\0", 8), QByteArray("{\"a\":\"\0\"}", 9),
        "[1e400]", "[-1e400]", "[1e+]", "[1.e5]", "[-.5]", "[1", "[1.5", "[-", "{\"a\":1", "{\"a\":tr",
        "\xEF\xBB\xBF", "\xEF\xBB", "\xEF\xBB\xBF ", "{\"s\":\"\\\xC3\xA9\"}", "[\"\\u12G4\"]", "[\"\\",
        QByteArray("[1\0]", 4), QByteArray("[\0]", 3), QByteArray("{\0}", 3), "[1,,2]", "[,1]", "{,}", "{\"a\":,}",
        "{\"a\"::1}", "{\"a\":1 \"b\":2}", "[nulll]", "[true false]", "{\"a\":[}", "{\"a\":{]}",
    };
    for (const QByteArray& text : texts)
        expectSameReading(text);
}

TEST(JsonReader, NestingAsDeepAsTheFullReaderTakes)
{
    for (int depth : {1, 63, 64, 65, 200, 1023, 1024, 1025, 4000}) {
        expectSameReading(nested(depth, "[", "", "]"));
        expectSameReading(nested(depth, "{\"a\":", "1", "}"));
        expectSameReading(nested(depth, "[{\"a\":", "[]", "}]"));
    }
}

// The values themselves, where the types are the point.
TEST(JsonReader, GivesQtsTypes)
{
    const struct
    {
        const char* text;
        QVariant value;
    } rows[] = {
        {"[-0]", QVariantList{qlonglong(0)}},
        {"[-0.0]", QVariantList{qlonglong(0)}},
        {"[1.0]", QVariantList{qlonglong(1)}},
        {"[1e3]", QVariantList{qlonglong(1000)}},
        {"[1.5]", QVariantList{1.5}},
        {"[9007199254740993]", QVariantList{qlonglong(9007199254740993LL)}},
        {"[-9223372036854775808]", QVariantList{qlonglong(std::numeric_limits<qint64>::min())}},
        {"[9223372036854775808]", QVariantList{9223372036854775808.0}},
        {"[null,true,false]", QVariantList{QVariant::fromValue(nullptr), true, false}},
        {R"({"a":1,"a":[2]})", QVariantMap{{QStringLiteral("a"), QVariantList{qlonglong(2)}}}},
        {"[\"\xEF\xBB\xBFx\",\"\\ufeff\"]", QVariantList{QStringLiteral("\uFEFFx"), QStringLiteral("\uFEFF")}},
        {R"(["\u0000\ud800"])", QVariantList{QString(QChar(0)) + QChar(0xD800)}},
    };
    for (const auto& row : rows) {
        QJsonParseError error{-1, QJsonParseError::UnterminatedObject};
        const QVariant value = jsonreader::read(row.text, &error);
        EXPECT_TRUE(streamed(value) == streamed(row.value)) << row.text;
        EXPECT_EQ(error.error, QJsonParseError::NoError) << row.text;
        EXPECT_EQ(error.offset, 0) << row.text;
    }
}

// Qt 5.15 compares names without escapes only up to a NUL character and keeps one of two
// such names of the same length; the reader keeps every name, as parseJson does.
TEST(JsonReader, KeepsNamesThatDifferOnlyPastANul)
{
    const char raw[] = "{\"\0a\":1,\"\0b\":2,\"\0\":3}";
    const QByteArray text(raw, int(sizeof raw) - 1);
    const QVariantMap expected{{QString(QChar(0)) + QLatin1Char('a'), qlonglong(1)},
                               {QString(QChar(0)) + QLatin1Char('b'), qlonglong(2)},
                               {QString(QChar(0)), qlonglong(3)}};
    EXPECT_TRUE(streamed(jsonreader::read(text)) == streamed(expected));
}

// Each kind of malformed text, with where it is found.
TEST(JsonReader, SaysWhatIsWrongAndWhere)
{
    const struct
    {
        QByteArray text;
        QJsonParseError::ParseError error;
        int offset;
    } rows[] = {
        {"", QJsonParseError::IllegalValue, 0},
        {"x", QJsonParseError::IllegalValue, 1},
        {"{\"a\" 1}", QJsonParseError::MissingNameSeparator, 6},
        {"{\"a\":1 \"b\":2}", QJsonParseError::UnterminatedObject, 8},
        {"{\"a\":true", QJsonParseError::UnterminatedObject, 9},
        {"{\"a\":1,}", QJsonParseError::MissingObject, 8},
        {"[true", QJsonParseError::UnterminatedArray, 5},
        {"[1 2]", QJsonParseError::MissingValueSeparator, 4},
        {"[1,]", QJsonParseError::MissingObject, 3},
        {"[tru]", QJsonParseError::IllegalValue, 4},
        {"[12", QJsonParseError::TerminationByNumber, 3},
        {"[-]", QJsonParseError::IllegalNumber, 2},
        {"[1e400]", QJsonParseError::IllegalNumber, 6},
        {"[\"\\u12\"]", QJsonParseError::IllegalEscapeSequence, 4},
        {"[\"\xC0\x80\"]", QJsonParseError::IllegalUTF8String, 2},
        {"[\"abc", QJsonParseError::UnterminatedString, 5},
        {nested(1025, "[", "", "]"), QJsonParseError::DeepNesting, 1025},
        {"[] x", QJsonParseError::GarbageAtEnd, 3},
    };
    for (const auto& row : rows) {
        QJsonParseError error{-1, QJsonParseError::NoError};
        EXPECT_FALSE(jsonreader::read(row.text, &error).isValid()) << row.text.toStdString();
        EXPECT_EQ(error.error, row.error) << row.text.toStdString();
        EXPECT_EQ(error.offset, row.offset) << row.text.toStdString();
        expectSameReading(row.text);
    }
}

} // namespace
