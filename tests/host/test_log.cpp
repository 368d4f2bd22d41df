// The module's log lines: their format, every character of their texts, and the line's
// room that is reused from one line to the next.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <orvlite/kxloggerlite.h>

#include "host/kailog.h"
#include "jstestkit.h"

using namespace testkit;

namespace {

// What reaches the logger for a text: its wide form, read back.
QString widened(const QString& text)
{
    // Where wchar_t has 32 bits, a surrogate pair becomes one wide character and back, while a
    // lone surrogate cannot make the trip and returns as the replacement character. Where it has
    // 16 bits the text comes back unchanged.
    return QString::fromStdWString(text.toStdWString());
}

QString jsonText(const QVariantMap& map)
{
    // The expected JSON is written by Qt itself in compact form, so the module's own writer is
    // held to the same escapes, number forms and key order.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(ModuleLog, LinesKeepEveryCharacter)
{
    // Texts of every length around the widening blocks, with pairs across a block's end;
    // a lone surrogate reaches the logger as U+FFFD where a wide string has no room for it,
    // and unchanged where wide characters are UTF-16 units (Windows).
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    const bool wideIsUtf16 = sizeof(wchar_t) == sizeof(char16_t);
    const QChar replacement(QChar::ReplacementCharacter);
    // Lengths 7, 8, 9 and 17 lie around multiples of eight. A pair takes two QChars: after
    // "1234567" its halves sit at indexes 7 and 8, and after the fifteen characters of
    // "123456789abcdef" at 15 and 16, so each time a block of eight ends between them.
    const struct
    {
        QString message;
        // The empty message can use this convention too, since its expected text is empty either
        // way.
        QString expected; // empty: the message itself
    } rows[] = {
        {QString(), QString()},
        {QStringLiteral("a"), QString()},
        {QStringLiteral("1234567"), QString()},
        {QStringLiteral("12345678"), QString()},
        {QStringLiteral("123456789"), QString()},
        {QStringLiteral("12345678901234567"), QString()},
        {QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"), QString()},
        {pair + QStringLiteral("1234567"), QString()},
        {QStringLiteral("1234567") + pair + QStringLiteral("x"), QString()},
        {QStringLiteral("123456789abcdef") + pair, QString()},
        {QStringLiteral("abc") + QChar(0xD83D), wideIsUtf16 ? QString() : QStringLiteral("abc") + replacement},
        {QChar(0xDE00) + QStringLiteral("12345678"), wideIsUtf16 ? QString() : replacement + QStringLiteral("12345678")},
    };
    for (const auto& row : rows) {
        // A new capture for each row, so the count of one line below refers to this row alone.
        LogCapture log;
        ailog::info(ailog::qualified(QStringLiteral("VIraduzuHandle"), "ask"), row.message);
        const QStringList lines = log.lines("tessivane");
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], QStringLiteral("__ai_copilot__>func: VIraduzuHandle::ask, info: ")
                                + (row.expected.isEmpty() ? row.message : row.expected))
            << row.message.size();
    }
}

TEST(ModuleLog, LinesCarryTheModuleFormat)
{
    LogCapture log;
    // The "%1" has to come out as written: a message is plain text here, never a pattern to be
    // filled.
    ailog::info("VIraduzuHandle::getChatSession", "start %1 reqeust");
    ailog::warning("X::y", ailog::chatSessionPrefix("copilot_1", "chatsession_2"));
    const QStringList lines = log.lines("tessivane");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "__ai_copilot__>func: VIraduzuHandle::getChatSession, info: start %1 reqeust");
    EXPECT_EQ(lines[1], "__ai_copilot__>func: X::y, warning: copilot_id: copilot_1, chat_session_key: chatsession_2");
}

TEST(ModuleLog, PiecesMakeTheLineTheirTextsMake)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    // As long as a payload may be whole, pieces three times the room a line keeps.
    const QString longText = QString(4092, QChar('l')) + pair + QStringLiteral("%1");
    const QString longName = QString(2000, QChar('n'));
    const struct
    {
        QString first;
        QString second;
        QVariantMap map;
    } rows[] = {
        {QStringLiteral("start %1 reqeust %"), QStringLiteral("%2%%"), {{QStringLiteral("%1"), QStringLiteral("%2")}}},
        {QString(), QString(), {}},
        {QString::fromUtf8("caf\xC3\xA9 \xE4\xB8\xAD"), pair + QStringLiteral("x"),
         {{QString::fromUtf8("cl\xC3\xA9"), pair}, {QStringLiteral("list"), QVariantList{1, 2.5, true, QVariant()}}}},
        {QStringLiteral("abc") + QChar(0xD83D), QChar(0xDE00) + QStringLiteral("12345678"),
         {{QStringLiteral("lone"), QString(QChar(0xD800))}}},
        {QStringLiteral("escapes"), QString(), {{QStringLiteral("s"), QString::fromUtf8("\"\\/\b\f\n\r\t\x01 \x7f")}}},
        // a type the host's writer leaves to Qt
        {QStringLiteral("bytes"), QString(), {{QStringLiteral("b"), QByteArray("raw")}}},
        // far longer than the room a line keeps, then a short line in that room again
        {longText, longText, {{longName, longName}}},
        {QStringLiteral("a"), QStringLiteral("b"), {{QStringLiteral("c"), 1}}},
    };
    const ailog::Func func(QStringLiteral("VIraduzuIpcClientRequestApiHandle"), "getCopilotCommonConfig");
    const QString lead = QStringLiteral("__ai_copilot__>func: VIraduzuIpcClientRequestApiHandle::getCopilotCommonConfig, ");
    for (const auto& row : rows) {
        LogCapture log;
        ailog::info(func, {L"first: ", row.first, L", second: ", row.second, L", map: ", ailog::json(row.map)});
        ailog::warning(func, {row.first});
        ailog::info(func, {ailog::json(row.map)});
        const QStringList lines = log.lines("tessivane");
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], lead + QStringLiteral("info: ")
                                + widened(QStringLiteral("first: %1, second: %2, map: %3")
                                              .arg(row.first, row.second, jsonText(row.map))))
            << row.first.size();
        EXPECT_EQ(lines[1], lead + QStringLiteral("warning: ") + widened(row.first)) << row.first.size();
        EXPECT_EQ(lines[2], lead + QStringLiteral("info: ") + jsonText(row.map)) << row.first.size();
    }
}

// The room of a line is shared: a line logged by a sink while another is being written,
// and lines from several threads at once, each come out whole.
TEST(ModuleLog, LinesMadeAtTheSameTimeStayWhole)
{
    std::mutex mutex;
    // A multiset keeps duplicates, so a line delivered twice shows up as a count of 2 instead of
    // vanishing.
    std::multiset<QString> seen;
    const ailog::Func func(QStringLiteral("X"), "y");
    const int handle = KxLoggerLite::addSink([&](KxLoggerLite::Level, const QString& tag, const QString& line) {
        if (tag != QLatin1String("tessivane"))
            return;
        {
            // The lock covers only the insertion. The sink logs again further down and is then
            // entered a second time on the same thread, where a std::mutex still held would
            // deadlock.
            std::lock_guard<std::mutex> lock(mutex);
            seen.insert(line);
        }
        // Only the line ending in "outer" triggers another one. The nested line ends in "inner",
        // so the recursion stops after one step.
        if (line.endsWith(QLatin1String("outer")))
            ailog::info(func, {L"inner"});
    });
    ailog::warning(func, {L"outer"});
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it. func is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([t, &func] {
            for (int i = 0; i < kLines; ++i) {
                // The padding runs from 0 to 96 characters and then starts over, so neighbouring
                // lines differ in length and leftovers of a longer line would show in a shorter
                // one.
                const QString text = QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(i % 97, QChar('x'));
                ailog::info(func, {text, L" ", ailog::json({{QStringLiteral("i"), i}})});
            }
        });
    }
    // All threads must have finished before the sink is removed and before seen is read, since the
    // checks below read it without the lock.
    for (std::thread& thread : threads)
        thread.join();
    KxLoggerLite::removeSink(handle);

    EXPECT_EQ(seen.count(QStringLiteral("__ai_copilot__>func: X::y, warning: outer")), 1u);
    EXPECT_EQ(seen.count(QStringLiteral("__ai_copilot__>func: X::y, info: inner")), 1u);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            const QString line = QStringLiteral("__ai_copilot__>func: X::y, info: thread %1 line %2 ").arg(t).arg(i)
                                 + QString(i % 97, QChar('x')) + QStringLiteral(" {\"i\":%1}").arg(i);
            ASSERT_EQ(seen.count(line), 1u) << line.toStdString();
        }
    }
    // The total is 2 + 4 * 300 = 1202. With each expected line found once, this leaves no room for
    // an additional, mixed-up line.
    EXPECT_EQ(seen.size(), size_t(2 + kThreads * kLines));
}

// A kept JSON text stands for its map only while the map given is that very map.
TEST(ModuleLog, AKeptJsonTextIsTheTextOfTheMapGiven)
{
    const ailog::Func func(QStringLiteral("X"), "y");
    // One memo lives through all the calls below, so each check also depends on what the calls
    // before it left there.
    ailog::JsonMemo memo;
    QVariantMap config{{QStringLiteral("model"), QStringLiteral("standard")}, {QStringLiteral("n"), 1}};
    // Shares its data with config until one of them is changed. grown starts as such a copy too,
    // but its insert gives it data of its own.
    const QVariantMap kept = config;
    QVariantMap grown = config;
    grown.insert(QStringLiteral("more"), true);
    LogCapture log;
    const auto logged = [&](const QVariantMap& map) {
        ailog::info(func, {L"config: ", ailog::json(map, memo)});
        // The capture keeps collecting, so the newest line is the last one.
        return log.lines("tessivane").constLast();
    };
    const QString lead = QStringLiteral("__ai_copilot__>func: X::y, info: config: ");
    EXPECT_EQ(logged(QVariantMap()), lead + QStringLiteral("{}")) << "an empty map before any other";
    EXPECT_EQ(logged(config), lead + jsonText(config));
    EXPECT_EQ(logged(kept), lead + jsonText(config)) << "the same map again";
    EXPECT_EQ(logged(grown), lead + jsonText(grown)) << "a copy that changed";
    // Going back to config after grown shows that the text of the other map is not handed out for
    // it.
    EXPECT_EQ(logged(config), lead + jsonText(config));
    // kept still shares the data, so this insert makes config detach: config now says "other"
    // while kept stays at "standard". The two checks that follow need both texts to be right.
    config.insert(QStringLiteral("model"), QStringLiteral("other"));
    EXPECT_EQ(logged(config), lead + jsonText(config)) << "the kept map changed by its owner";
    EXPECT_EQ(logged(kept), lead + jsonText(kept));
    // The empty map is tried again now that the memo has held other texts, and none of them may be
    // returned for it.
    EXPECT_EQ(logged(QVariantMap()), lead + QStringLiteral("{}"));
}

namespace {

QString cutMarker(int fullLength)
{
    return QStringLiteral("... [cut: %1 characters in all]").arg(fullLength);
}

} // namespace

// A payload longer than 4096 units is cut there, its full length after it; what is cut is
// never made. A map's text is Qt's up to the cut, its length counted with each escape as
// the one character it stands for.
TEST(ModuleLog, APayloadBeyondTheBoundIsCutWithItsFullLength)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString huge(10 * 1024 * 1024, QChar('h'));
    const struct
    {
        const char* what;
        QString message;
        QString expected;
    } texts[] = {
        {"at the bound", QString(4096, QChar('m')), QString(4096, QChar('m'))},
        {"one past it", QString(4097, QChar('m')), QString(4096, QChar('m')) + cutMarker(4097)},
        {"10 Mi units", huge, huge.left(4096) + cutMarker(huge.size())},
        {"a pair across the bound stays whole", QString(4095, QChar('p')) + pair + QStringLiteral("q"),
         QString(4095, QChar('p')) + cutMarker(4098)},
    };
    const ailog::Func func(QStringLiteral("X"), "y");
    const QString lead = QStringLiteral("__ai_copilot__>func: X::y, info: ");
    for (const auto& row : texts) {
        LogCapture log;
        ailog::info(QStringLiteral("X::y"), row.message);
        ailog::info(func, {L"text: ", row.message, L" end"});
        const QStringList lines = log.lines("tessivane");
        ASSERT_EQ(lines.size(), 2) << row.what;
        EXPECT_EQ(lines[0], lead + row.expected) << row.what;
        EXPECT_EQ(lines[1], lead + QStringLiteral("text: ") + row.expected + QStringLiteral(" end")) << row.what;
    }

    // Maps without escapes: Qt's text up to the bound, and its length.
    QVariantMap manyKeys;
    for (int i = 0; i < 16000; ++i)
        manyKeys.insert(QStringLiteral("key_%1").arg(i), QStringLiteral("value_%1").arg(i));
    QVariantList numbers;
    for (int i = 0; i < 3000; ++i)
        numbers.append(i % 3 ? QVariant(i * 1000 + i) : QVariant(i / 7.0));
    const QVariantMap plainMaps[] = {
        {{QStringLiteral("t"), huge}},
        manyKeys,
        {{QStringLiteral("a"), numbers}, {QStringLiteral("b"), true}, {QStringLiteral("c"), QVariant()}},
        {{QStringLiteral("outer"), QVariantMap{{QStringLiteral("inner"), QStringList{huge.left(3000), huge.left(3000)}}}},
         {QStringLiteral("z"), -5}},
        {{QStringLiteral("bytes"), QByteArray(5000, 'b')}, {QStringLiteral("after"), 1}},
    };
    for (const QVariantMap& map : plainMaps) {
        const QString qt = jsonText(map);
        ASSERT_GT(qt.size(), 4096);
        LogCapture log;
        ailog::info(func, {L"map: ", ailog::json(map), L" end"});
        const QStringList lines = log.lines("tessivane");
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], lead + QStringLiteral("map: ") + qt.left(4096) + cutMarker(qt.size()) + QStringLiteral(" end"))
            << qt.left(40).toStdString();
    }

    // Escapes at the cut: one that fits is written whole, one that does not is left out.
    const QString x4088(4088, QChar('x'));
    const struct
    {
        const char* what;
        QString value;
        QString expected; // after {"t":"
    } escapes[] = {
        {"\\n ends at the bound", x4088 + QStringLiteral("\nyyyyyyyyyy"),
         x4088 + QStringLiteral("\\n") + cutMarker(6 + 4099 + 2)},
        {"\\u0001 would pass it", x4088 + QStringLiteral("x") + QChar(1) + QStringLiteral("y"),
         x4088 + QStringLiteral("x") + cutMarker(6 + 4091 + 2)},
        {"a quote's escape fits", x4088 + QStringLiteral("\"") + QString(20, QChar('z')),
         x4088 + QStringLiteral("\\\"") + cutMarker(6 + 4109 + 2)},
    };
    for (const auto& row : escapes) {
        LogCapture log;
        ailog::info(func, {ailog::json({{QStringLiteral("t"), row.value}})});
        const QStringList lines = log.lines("tessivane");
        ASSERT_EQ(lines.size(), 1) << row.what;
        EXPECT_EQ(lines[0], lead + QStringLiteral("{\"t\":\"") + row.expected) << row.what;
    }
}

// Text from a page or a service cannot break a line or make one of its own: control
// characters are written as their JSON escapes, in every kind of line.
TEST(ModuleLog, ControlCharactersAreWrittenAsEscapesSoALineStaysOne)
{
    const QString forged = QStringLiteral("x\r\n[2027-01-02 00:00:00.000][error][Forged::line] injected");
    const QString forgedWritten = QStringLiteral("x\\r\\n[2027-01-02 00:00:00.000][error][Forged::line] injected");
    const struct
    {
        QString text;
        QString written;
    } rows[] = {
        {forged, forgedWritten},
        {QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("\\u0000nul")},
        {QStringLiteral("\t\b\f\x1f\x7f end"), QStringLiteral("\\t\\b\\f\\u001f\x7f end")},
        // past the first block of eight, and after a pair
        {QStringLiteral("12345678\n") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("\r"),
         QStringLiteral("12345678\\n") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("\\r")},
    };
    const ailog::Func func(QStringLiteral("X"), "y");
    for (const auto& row : rows) {
        LogCapture log;
        ailog::info(QStringLiteral("X::y"), QStringLiteral("data: ") + row.text);
        ailog::warning(func, {L"data: ", row.text});
        ailog::infoUnder(L"AICopilotUtils", QStringLiteral("data: [%1]").arg(row.text));
        const QStringList lines = log.lines("tessivane");
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("__ai_copilot__>func: X::y, info: data: ") + row.written);
        EXPECT_EQ(lines[1], QStringLiteral("__ai_copilot__>func: X::y, warning: data: ") + row.written);
        const QStringList own = log.lines("AICopilotUtils");
        ASSERT_EQ(own.size(), 1);
        EXPECT_EQ(own[0], QStringLiteral("data: [%1]").arg(row.written));
    }
}
