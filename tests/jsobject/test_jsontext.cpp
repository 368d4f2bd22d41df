// JSON text as the host core reads it: the rules of QJsonDocument::fromJson, without its
// leak on a repeated name whose first value is an object (the sanitizer build reports one).

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsontext.h>

namespace {

std::string compact(const QJsonDocument& doc)
{
    return doc.toJson(QJsonDocument::Compact).toStdString();
}

TEST(JsonText, ReadsWhatQtReads)
{
    const struct
    {
        QByteArray text;
        QByteArray expected; // compact form; empty when the text is refused
    } cases[] = {
        {"{\"b\":1,\"a\":[true,false,null,\"x\"]}", "{\"a\":[true,false,null,\"x\"],\"b\":1}"},
        {" \t\r\n[ ] \n", "[]"},
        {"\xEF\xBB\xBF{}", "{}"},
        // repeated names: the last value wins, whatever the first one was
        {"{\"a\":{\"b\":{}},\"a\":{}}", "{\"a\":{}}"},
        {"{\"a\":[[1]],\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
        {"{\"\\u0041\":1,\"A\":{\"c\":[]}}", "{\"A\":{\"c\":[]}}"},
        // strings: escapes, lone surrogates, raw control characters, UTF-8
        {"[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", "[\"\\\"\\\\/\\b\\f\\n\\r\\t\"]"},
        {"[\"\\ud800\",\"\\udc00\\ud800\",\"\\ud83d\\ude00\"]", "[\"\\ud800\",\"\\udc00\\ud800\",\"\xF0\x9F\x98\x80\"]"},
        {"[\"\\x\\U0041\"]", "[\"xU0041\"]"},
        {"[\"\t\x01\"]", "[\"\\t\\u0001\"]"},
        {"[\"\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF\"]", "[\"\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF\"]"},
        {"[\"\\u0000\"]", "[\"\\u0000\"]"},
        // U+FEFF at a text's start is text, written raw or as an escape (Qt alone drops the raw one)
        {"{\"\xEF\xBB\xBFk\":\"\xEF\xBB\xBF\xEF\xBB\xBFv\",\"\\ufeffk\":2}", "{\"\xEF\xBB\xBFk\":2}"},
        {"[\"\xEF\xBB\xBF\",\"a\xEF\xBB\xBF\"]", "[\"\xEF\xBB\xBF\",\"a\xEF\xBB\xBF\"]"},
        // numbers
        {"[0,-0,1.0,1e2,1.5,.5,1.,-9223372036854775808,1e-320]", "[0,0,1,100,1.5,0.5,1,-9223372036854776000,1e-320]"},
        // refused
        {"", ""},
        {"\"text\"", ""},
        {"1", ""},
        {"{\"a\":1} x", ""},
        {"{\"a\":1,}", ""},
        {"[1,]", ""},
        {"[1 2]", ""},
        {"{\"a\" 1}", ""},
        {"{1:1}", ""},
        {"[01]", ""},
        {"[-]", ""},
        {"[1e]", ""},
        {"[1e400]", ""},
        {"[-1e-400]", ""},
        {"[tru]", ""},
        {"[\"\\u00\"]", ""},
        {"[\"\\\xC3\xA9\"]", ""},
        {"[\"\xFF\"]", ""},
        {"[\"\xC0\x80\"]", ""},
        {"[\"\xED\xA0\x80\"]", ""},
        {"[\"\xF4\x90\x80\x80\"]", ""},
        {"[\"open", ""},
        {"[\x0c" "1]", ""},
        {"{\"a\":1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toPercentEncoding(" {}[]:,\"\\").toStdString());
        QJsonParseError error;
        const QJsonDocument doc = orvlite::parseJson(c.text, &error);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(doc.isNull());
            EXPECT_NE(error.error, QJsonParseError::NoError);
        } else {
            EXPECT_EQ(error.error, QJsonParseError::NoError);
            EXPECT_EQ(compact(doc), c.expected.toStdString());
        }
    }
}

TEST(JsonText, NumbersKeepQtsTypes)
{
    // Integral text that fits 64 bits stays exact; integral doubles become integers.
    const QJsonArray a = orvlite::parseJson("[9007199254740993,9223372036854775807,1.5e1,1e19,-0.0]").array();
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a.at(0).toVariant(), QVariant(qlonglong(9007199254740993LL)));
    EXPECT_EQ(a.at(1).toVariant(), QVariant(qlonglong(9223372036854775807LL)));
    EXPECT_EQ(a.at(2).toVariant(), QVariant(qlonglong(15)));
    EXPECT_EQ(a.at(3).toVariant(), QVariant(1e19));
    EXPECT_EQ(a.at(4).toVariant(), QVariant(qlonglong(0)));
}

TEST(JsonText, NestingIsBoundedAsInQt)
{
    const struct
    {
        int depth;
        bool read;
    } cases[] = {{1024, true}, {1025, false}, {100000, false}};
    for (const auto& c : cases) {
        const QByteArray arrays = QByteArray(c.depth, '[') + QByteArray(c.depth, ']');
        QByteArray objects;
        for (int i = 0; i < c.depth; ++i)
            objects += "{\"a\":";
        objects += "1" + QByteArray(c.depth, '}');
        QJsonParseError error;
        EXPECT_EQ(!orvlite::parseJson(arrays, &error).isNull(), c.read) << c.depth << " arrays";
        EXPECT_EQ(error.error == QJsonParseError::DeepNesting, !c.read);
        EXPECT_EQ(!orvlite::parseJson(objects, &error).isNull(), c.read) << c.depth << " objects";
    }
}

TEST(JsonText, TheHostHelpersReadThroughIt)
{
    // Answer data with a repeated name whose first value is an object, as a service may send.
    const QString text = QStringLiteral("{\"data\":{\"list\":[{}]},\"data\":{\"n\":1},\"task\":\"t\"}");
    EXPECT_EQ(JsonHelper::convertStringToQJson(text),
              QJsonObject({{"data", QJsonObject{{"n", 1}}}, {"task", "t"}}));
    EXPECT_EQ(JsonHelper::convertByteArrayToQJson(text.toUtf8()).value("task"), QJsonValue("t"));

    const KJSVariantList args = KJSApiUtil::getAsynRetValList(true, QString(), text);
    ASSERT_EQ(args.size(), 3);
    const QVariantMap data = KJSApiUtil::ConvertJSVariantToQVariant(args.at(2)).toMap();
    EXPECT_EQ(data.value("data").toMap(), QVariantMap({{"n", 1}}));
    EXPECT_EQ(data.value("task"), QVariant("t"));
}

} // namespace
