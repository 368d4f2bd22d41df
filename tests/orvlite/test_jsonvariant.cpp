// JSON text read straight into Qt's values must be what parseJson and Qt's conversion give:
// the same types (an integer stays an integer, null stays null), the same values and, for
// text that is no JSON document, the same error at the same offset.

#include <gtest/gtest.h>

#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>

#include <orvlite/kjsontext.h>
#include <orvlite/kjsonvariant.h>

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
    const QVariant value = orvlite::readJsonVariant(text, &error);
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

TEST(JsonVariant, ReadsWhatTheDocumentGives)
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
        R"({"k\u00e9y":1,"\u4e2d":2,"z":0,"A":1})",
        // texts: escapes, raw UTF-8 of every length, what is left to the full reader
        R"({"s":"q\"b\\s\/b\bf\fn\nr\rt\t\u00e9\u4E2D\u007f"})", "{\"s\":\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\x7F\"}",
        R"({"s":"\ud83d\ude00"})", R"({"s":"\ud800"})", R"({"s":"\udc00x"})", R"({"s":"\u0000"})", R"({"s":"\ufeff"})",
        "{\"s\":\"\xEF\xBB\xBFx\"}", "\xEF\xBB\xBF{\"a\":1}",
        // numbers: integers up to 15 digits read here, the rest by the full reader
        R"([0,-1,7,123456789012345,-123456789012345])", R"([1234567890123456,9007199254740993,9223372036854775807])",
        R"([99999999999999999999,-0,1.5,-0.0,1e3,1E-2,2.50])",
        // not JSON, or not a document: the full reader's error and offset
        "", " ", "{", "[", "}", R"({"a"})", R"({"a":})", R"({"a":1,})", "[1,]", "[1 2]", R"({"a" 1})", "{'a':1}",
        "tru", R"({"a":tru})", R"({"a":nul})", R"({"a":True})", "\"text\"", "123", "null", "{} x", "[]]",
        "[01]", "[1.]", "[-]", "[+1]", "[.5]", "[1e]", "[0x10]", R"({"a":"x)", R"({"a":"\x"})", R"({"a":"\u12"})",
        "{\"a\":\"\x01\"}", "{\"a\":\"\t\"}", "{\"s\":\"\xC0\x80\"}", "{\"s\":\"\xC1\xBF\"}", "{\"s\":\"\xE0\x80\xAF\"}",
        "{\"s\":\"\xED\xA0\x80\"}", "{\"s\":\"\xF4\x90\x80\x80\"}", "{\"s\":\"\xF5\x80\x80\x80\"}", "{\"s\":\"\xE4\xB8\"}",
        "{\"s\":\"\x80\"}", "{\"s\":\"\xFF\"}", QByteArray("{\"a\":1}\0", 8), QByteArray("{\"a\":\"\0\"}", 9),
    };
    for (const QByteArray& text : texts)
        expectSameReading(text);
}

TEST(JsonVariant, NestingAsDeepAsTheFullReaderTakes)
{
    for (int depth : {1, 63, 64, 65, 200, 1024, 1025, 4000}) {
        expectSameReading(nested(depth, "[", "", "]"));
        expectSameReading(nested(depth, "{\"a\":", "1", "}"));
    }
}

} // namespace
