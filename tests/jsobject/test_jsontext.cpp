// JSON text as the host core reads it: the rules of QJsonDocument::fromJson, without its
// leak on a repeated name whose first value is an object (the sanitizer build reports one).

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

#include <cmath>
#include <limits>

#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsontext.h>

namespace {

// Gives parsed documents a form that can be compared as text. QJsonObject keeps its members sorted
// by name, so {"b":1,"a":2} and {"a":2,"b":1} come out the same.
std::string compact(const QJsonDocument& doc)
{
    return doc.toJson(QJsonDocument::Compact).toStdString();
}

// What the host's helpers wrote before they wrote maps themselves.
QString qtText(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

::testing::AssertionResult writesAsQt(const QVariantMap& map)
{
    // Qt's own output is computed afresh for each map, so no expected text has to be written by
    // hand. The comparison is exact, including member order, escapes and number format, and a
    // mismatch prints both texts.
    const QString expected = qtText(map);
    const QString text = orvlite::writeJson(map);
    if (text != expected)
        return ::testing::AssertionFailure() << "writeJson " << text.toStdString() << " instead of "
                                             << expected.toStdString();
    return ::testing::AssertionSuccess();
}

// Builds a string from raw UTF-16 units. Lone surrogates cannot be written as valid UTF-8, so
// QString::fromUtf8 could not produce them.
QString units(std::initializer_list<ushort> list)
{
    QString s;
    for (ushort u : list)
        s += QChar(u);
    return s;
}

TEST(JsonText, ReadsWhatQtReads)
{
    // Some pairs mark the borders of what is read. 1e-320 is tiny but still a double and is kept,
    // while -1e-400 and 1e400 fall outside the range and are refused. ".5" and "1." are read, but
    // "01", "-" and "1e" are not. Of the names given 22 times in the long case, 21 are "a", and
    // the last one, 20, is the value that stays.
    const struct
    {
        // A plain literal converts only up to its first NUL byte, so the cases with a raw NUL give
        // their length, 23 and 41, explicitly. These lengths must be counted again when such a
        // text changes.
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
        // also among many members (Qt's own reading picks another one there)
        {"{\"a\":0,\"a\":1,\"a\":2,\"a\":3,\"a\":4,\"a\":5,\"a\":6,\"a\":7,\"a\":8,\"a\":9,\"a\":10,\"a\":11,"
         "\"a\":12,\"a\":13,\"a\":14,\"a\":15,\"a\":16,\"a\":17,\"a\":18,\"a\":19,\"b\":0,\"a\":20}",
         "{\"a\":20,\"b\":0}"},
        // names that differ only past a raw NUL (Qt alone takes them for one, and leaks the
        // object it drops)
        {QByteArray("{\"\0a\":{\"x\":[]},\"\0b\":{}}", 23), "{\"\\u0000a\":{\"x\":[]},\"\\u0000b\":{}}"},
        {QByteArray("[{\"k\0x\":1,\"k\0y\":{},\"k\0\\u0000\":2,\"k\0\0\":3}]", 41),
         "[{\"k\\u0000\\u0000\":3,\"k\\u0000x\":1,\"k\\u0000y\":{}}]"},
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
        // The texts hold control bytes and invalid UTF-8, so they are percent-encoded for the
        // trace. The usual JSON punctuation is left out of the encoding to keep it readable.
        SCOPED_TRACE(c.text.toPercentEncoding(" {}[]:,\"\\").toStdString());
        QJsonParseError error;
        const QJsonDocument doc = orvlite::parseJson(c.text, &error);
        // An empty text can stand for "refused" because the shortest accepted document is [] or
        // {}.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(doc.isNull());
            // A refusal must show in both places, as a null document and as an error code, since
            // callers may look at either one.
            EXPECT_NE(error.error, QJsonParseError::NoError);
        } else {
            // The error object is not initialised by the test, so the parser has to write NoError
            // itself on success.
            EXPECT_EQ(error.error, QJsonParseError::NoError);
            EXPECT_EQ(compact(doc), c.expected.toStdString());
        }
    }
}

TEST(JsonText, NumbersKeepQtsTypes)
{
    // Integral text that fits 64 bits stays exact; integral doubles become integers.
    const QJsonArray a = orvlite::parseJson("[9007199254740993,9223372036854775807,1.5e1,1e19,-0.0]").array();
    // Stops here on a wrong size, because at() beyond the end would make the checks below
    // meaningless.
    ASSERT_EQ(a.size(), 5);
    // This is 2^53 + 1, which a double cannot hold: read through one it would end in 992 instead
    // of 993.
    EXPECT_EQ(a.at(0).toVariant(), QVariant(qlonglong(9007199254740993LL)));
    EXPECT_EQ(a.at(1).toVariant(), QVariant(qlonglong(9223372036854775807LL)));
    // Written with an exponent but equal to 15, so it becomes an integer. 1e19 on the next line is
    // integral too, but above the 64-bit limit of about 9.22e18, so it stays a double.
    EXPECT_EQ(a.at(2).toVariant(), QVariant(qlonglong(15)));
    EXPECT_EQ(a.at(3).toVariant(), QVariant(1e19));
    // The sign of a negative zero is lost, because the integer type has no such value.
    EXPECT_EQ(a.at(4).toVariant(), QVariant(qlonglong(0)));
}

TEST(JsonText, NestingIsBoundedAsInQt)
{
    const struct
    {
        int depth;
        // 1024 levels is the deepest text that is read and 1025 the first that is refused. The
        // 100000 case shows that the reader stops at the limit and does not follow the nesting
        // until the stack runs out.
        bool read;
    } cases[] = {{1024, true}, {1025, false}, {100000, false}};
    for (const auto& c : cases) {
        const QByteArray arrays = QByteArray(c.depth, '[') + QByteArray(c.depth, ']');
        QByteArray objects;
        // Opens one object per level around a final 1; depth 2 gives {"a":{"a":1}}. Arrays and
        // objects are both tried, so each kind is held to the limit.
        for (int i = 0; i < c.depth; ++i)
            objects += "{\"a\":";
        objects += "1" + QByteArray(c.depth, '}');
        QJsonParseError error;
        EXPECT_EQ(!orvlite::parseJson(arrays, &error).isNull(), c.read) << c.depth << " arrays";
        // The reason must be DeepNesting, so a refusal on some other ground would not pass here.
        EXPECT_EQ(error.error == QJsonParseError::DeepNesting, !c.read);
        EXPECT_EQ(!orvlite::parseJson(objects, &error).isNull(), c.read) << c.depth << " objects";
    }
}

TEST(JsonText, WritesMapsAsQtWrites)
{
    // JSON has no way to write an infinity or a NaN; Qt writes null for them, and the writer has
    // to do the same.
    const double inf = std::numeric_limits<double>::infinity();
    const QVariantMap nested{{"list", QVariantList{1, "two", QVariantList{}, QVariantMap{}, QVariant()}},
                             {"names", QStringList{"a", "\"b\""}},
                             {"inner", QVariantMap{{"z", true}, {"a", false}}}};
    QMultiMap<QString, QVariant> multi;
    // Inserting into a plain QVariantMap would replace the first value. The multi-map is how a map
    // holding the name "k" twice comes about, and Qt's output decides which value is expected.
    multi.insert("k", 1);
    multi.insert("k", 2);
    const QVariantMap twice = multi;
    const struct
    {
        const char* what;
        QVariantMap map;
    } cases[] = {
        {"empty", {}},
        {"nested", nested},
        {"nulls", {{"invalid", QVariant()}, {"nullptr", QVariant::fromValue(nullptr)}}},
        {"escapes", {{"s", QString::fromUtf8("\"\\/\b\f\n\r\t\x01\x1f \x7f")}}},
        {"non-ASCII", {{QString::fromUtf8("cl\u00e9"), QString::fromUtf8("\u00e9\u20ac\U0010FFFF\uFEFF\uFFFF")}}},
        {"lone surrogates", {{"high at end", units({'a', 0xD800})}, {"high then text", units({0xD83D, 'x'})},
                             {"low alone", units({0xDC00, 0xD800})}, {"pair", units({0xD83D, 0xDE00})},
                             {units({0xDFFF}), 1}}},
        {"integers", {{"i", 2048}, {"neg", -7}, {"min", std::numeric_limits<int>::min()},
                      {"u", std::numeric_limits<uint>::max()}, {"ll 2^53", qlonglong(1) << 53},
                      {"ll 2^53+1", (qlonglong(1) << 53) + 1}, {"ll min", std::numeric_limits<qlonglong>::min()},
                      {"ll max", std::numeric_limits<qlonglong>::max()},
                      {"ull max", std::numeric_limits<qulonglong>::max()}, {"ull", qulonglong(12345)}}},
        {"doubles", {{"a", 0.0}, {"b", -0.0}, {"c", 1.5}, {"d", 0.1}, {"e", 1e-7}, {"f", 1e21}, {"g", 1e300},
                     {"h", -2.5e-300}, {"i", 4503599627370497.5}, {"j", 1.8446744073709552e19}, {"k", 123456789012.0},
                     {"l", std::nan("")}, {"m", inf}, {"n", -inf}, {"o", 5e-324}, {"p", double(0.1f)}}},
        {"floats", {{"a", 0.1f}, {"b", 3.0f}, {"c", -1e30f}}},
        // types Qt converts by its own rules
        {"bytes", {{"b", QByteArray("raw\x01")}}},
        {"date", {{"d", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)}}},
        {"url", {{"u", QUrl("http://example.test/a b")}}},
        {"hash", {{"h", QVariantHash{{"x", 1}}}}},
        {"deep other type", {{"l", QVariantList{QVariantMap{{"b", QByteArray("x")}}}}}},
        {"a name twice", twice},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(writesAsQt(c.map)) << c.what;
    // Ties the public helper to the same output, so callers of KJSApiUtil get the text that the
    // cases above compare.
    EXPECT_EQ(KJSApiUtil::convertQVariantMapToJsonString(nested), qtText(nested));
}

TEST(JsonText, WritesRandomMapsAsQtWrites)
{
    // The fixed seed makes each run produce the same maps, so a failure can be repeated. Adding or
    // reordering draws changes every map that follows.
    QRandomGenerator random(17);
    // Mixes plain letters with units that need escaping and with both halves of surrogate pairs.
    // Drawn side by side they form valid pairs, reversed pairs and lone halves without extra code.
    const ushort pieces[] = {'a', 'Z', '"', '\\', '\n', 0x01, 0x7f, 0xe9, 0x20ac, 0xD800, 0xDC00, 0xD83D, 0xDE00, 0xFEFF};
    auto text = [&] {
        QString s;
        // Lengths run from 0 to 5, so empty names and empty values occur as well.
        for (int n = int(random.bounded(6)); n > 0; --n)
            s += QChar(pieces[random.bounded(int(sizeof pieces / sizeof *pieces))]);
        return s;
    };
    // A std::function, because the body has to call itself by name for nested lists and maps. It
    // must be declared with its full type for that.
    std::function<QVariant(int)> value = [&](int depth) -> QVariant {
        // Above depth 3 the two container cases are left out of the draw, so the recursion ends: a
        // value at depth 3 may still be a list, but its elements at depth 4 are plain values.
        switch (random.bounded(depth > 3 ? 7 : 9)) {
        case 0: return QVariant();
        case 1: return random.bounded(2) == 1;
        case 2: return int(random.generate());
        // Shifting by 0 to 63 bits spreads the integers over all magnitudes. Without the shift
        // nearly all of them would be huge, and short numbers would hardly appear.
        case 3: return qlonglong(random.generate64()) >> random.bounded(64);
        // Setting the lowest bit keeps the divisor at 1 or more, so there is no division by zero.
        // The second factor leaves the value alone or makes it negative and a thousand million
        // times smaller.
        case 4: return double(random.generate64()) / double(random.generate() | 1) * (random.bounded(2) ? 1 : -1e-9);
        // Scales a random integer by 2^-100 up to 2^99, which gives both long fractions and large
        // whole doubles.
        case 5: return std::ldexp(double(int(random.generate())), int(random.bounded(200)) - 100);
        case 6: return text();
        case 7: {
            QVariantList list;
            for (int n = int(random.bounded(4)); n > 0; --n)
                list.append(value(depth + 1));
            return list;
        }
        default: {
            QVariantMap map;
            // Names may repeat, most easily the empty one; the later value then replaces the
            // earlier, so the map can end up smaller than the number drawn.
            for (int n = int(random.bounded(4)); n > 0; --n)
                map.insert(text(), value(depth + 1));
            return map;
        }
        }
    };
    for (int i = 0; i < 2000; ++i) {
        QVariantMap map;
        for (int n = int(random.bounded(5)); n > 0; --n)
            map.insert(text(), value(0));
        // Stops at the first mismatch and does not report up to 2000 maps that probably fail for
        // the same reason.
        ASSERT_TRUE(writesAsQt(map));
    }
}

// Texts are checked several units at a time: what needs escaping or joining must be found
// at every place of a block, in texts of every length around a block's, and in texts far
// longer than the room a line starts with.
TEST(JsonText, WritesEveryUnitWhereverItStands)
{
    const ushort specials[] = {'"', '\\', '\n', 0x01, 0x1f, 0xD800, 0xDFFF, 0x7f, 0xe9, 0xFFFF};
    for (int length = 0; length <= 19; ++length) {
        // Puts the special unit at each position of each length from 1 to 19. Length 0 has no
        // position, so its round checks nothing.
        for (int at = 0; at < length; ++at) {
            for (ushort special : specials) {
                QString s(length, QChar('x'));
                s[at] = QChar(special);
                // The text serves as both name and value, so names and values are checked for the
                // same escaping.
                ASSERT_TRUE(writesAsQt({{s, s}})) << length << " " << at << " " << special;
            }
            // A pair, and a pair cut by the text's end or by a lone unit.
            QString s(length + 1, QChar('y'));
            // The string is one unit longer than length, so at + 1 is still inside it when the
            // pair starts at the last position.
            s[at] = QChar(0xD83D);
            s[at + 1] = QChar(0xDE00);
            ASSERT_TRUE(writesAsQt({{QStringLiteral("k"), s}})) << length << " pair at " << at;
            // Keeps at + 1 units, which drops the second half and leaves the first as the very
            // last unit. The writer must not look beyond the end for its partner.
            ASSERT_TRUE(writesAsQt({{QStringLiteral("k"), s.left(at + 1)}})) << length << " cut pair at " << at;
        }
    }
    QString big;
    // Each seventh unit is a quote and otherwise each eleventh is a high surrogate: i = 7 gives a
    // quote, i = 11 a surrogate, i = 77 a quote again. The unit after a surrogate is a quote or a
    // letter, so those surrogates stay unpaired and need an escape.
    for (int i = 0; i < 20000; ++i)
        big += QChar(ushort(i % 7 == 0 ? '"' : i % 11 == 0 ? 0xD83D : 'a' + i % 26));
    EXPECT_TRUE(writesAsQt({{QStringLiteral("big"), big}, {big, QVariantList{big, 1, big}}}));
    QVariantMap many;
    // Many short members instead of one long text, so the output grows in small steps. The value
    // holds a non-ASCII letter, which takes two bytes in UTF-8.
    for (int i = 0; i < 3000; ++i)
        many.insert(QStringLiteral("key_%1").arg(i), QStringLiteral("value \u00e9 %1").arg(i));
    EXPECT_TRUE(writesAsQt(many));
}

TEST(JsonText, TheHostHelpersReadThroughIt)
{
    // Answer data with a repeated name whose first value is an object, as a service may send.
    const QString text = QStringLiteral("{\"data\":{\"list\":[{}]},\"data\":{\"n\":1},\"task\":\"t\"}");
    // The second "data" wins whole: the result is {n: 1} with no trace of the list from the first,
    // so the two objects are not merged.
    EXPECT_EQ(JsonHelper::convertStringToQJson(text),
              QJsonObject({{"data", QJsonObject{{"n", 1}}}, {"task", "t"}}));
    EXPECT_EQ(JsonHelper::convertByteArrayToQJson(text.toUtf8()).value("task"), QJsonValue("t"));

    const KJSVariantList args = KJSApiUtil::getAsynRetValList(true, QString(), text);
    // Checked with ASSERT because the text is taken from index 2 below, which needs three entries.
    ASSERT_EQ(args.size(), 3);
    const QVariantMap data = KJSApiUtil::ConvertJSVariantToQVariant(args.at(2)).toMap();
    // The text has been through a JS value and back to a QVariant, and the last "data" must still
    // be the one that is left.
    EXPECT_EQ(data.value("data").toMap(), QVariantMap({{"n", 1}}));
    EXPECT_EQ(data.value("task"), QVariant("t"));
}

} // namespace
