// The shared copilot helpers: compact ids, platform information, client types, session
// scenes with and without a copilot manager, and the IPC result check.

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <hostapp/kcopilotmanagerstub.h>

#include "copilot/copilotutils.h"
#include "jstestkit.h"

using namespace testkit;
using namespace copilotutils;

namespace {

// Wraps values as if a service had answered with them, so the result helpers can be tested without
// one.
mirelo::VIraduzuIpcResult resultOf(const QVariantMap& values)
{
    mirelo::VIraduzuIpcResult result;
    result.values = values;
    return result;
}

// Installs a stub copilot manager for each test, so that copilotManager() returns it. The tests
// without a manager run in the same process and need a null there, so the stub has to be switched
// off again afterwards.
class ManagerTest : public ModuleTest
{
protected:
    void SetUp() override
    {
        // Type 4 differs from 0, which is the answer without a manager, so a test can tell the two
        // sources apart.
        manager.setSessionType(4);
        manager.setSessionScenes({{2, QStringLiteral("et")}, {5, QStringLiteral("wpp")}});
        // Three codes, but only two names come out of them: zel-mac and zel-pc.
        manager.setClientTypes({3, 7, 0});
        manager.install();
    }
    void TearDown() override
    {
        // Goes first, because the stub is a member of the fixture and is destroyed soon after; the
        // manager must not stay reachable beyond that.
        manager.switchOff();
        ModuleTest::TearDown();
    }
    KCopilotManagerStub manager;
};

} // namespace

TEST(CopilotUtils, CompactUuidIsThirtyTwoUpperHexDigitsAndFresh)
{
    // The anchors matter: hasMatch() is also true for a match inside a longer text, so an id with
    // hyphens or extra digits around 32 good ones could pass without them.
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString id = createCompactUuid();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // A set drops repeats, so 20 entries mean that no two of the 20 ids were equal.
    EXPECT_EQ(seen.size(), 20);
}

TEST(CopilotUtils, PlatformInfoReplacesItsKeysAndKeepsOthers)
{
    // product starts with a foreign value to show that it is overwritten, and x is there to show
    // that an unrelated key stays.
    QJsonObject object{{QStringLiteral("product"), QStringLiteral("other")}, {QStringLiteral("x"), 1}};
    fillPlatformInfo(object);
    EXPECT_EQ(object, (QJsonObject{{QStringLiteral("product"), QStringLiteral("ZEL")},
                                   {QStringLiteral("client_type"), QStringLiteral("zel-pc")},
                                   {QStringLiteral("component"), QCoreApplication::applicationName()},
                                   {QStringLiteral("x"), 1}}));

    // The variant with a list replaces the stale text by an array in the given order, and it does
    // not add the single client_type.
    QJsonObject withTypes{{QStringLiteral("client_types"), QStringLiteral("stale")}};
    fillPlatformInfoWithClientTypes({QStringLiteral("zel-mac"), QStringLiteral("zel-pc")}, withTypes);
    EXPECT_EQ(withTypes.value(QStringLiteral("client_types")).toArray(),
              (QJsonArray{QStringLiteral("zel-mac"), QStringLiteral("zel-pc")}));
    EXPECT_EQ(withTypes.value(QStringLiteral("product")).toString(), QStringLiteral("ZEL"));
    EXPECT_FALSE(withTypes.contains(QStringLiteral("client_type")));
}

TEST(CopilotUtils, PlatformDefaultsOnlyFillMissingKeys)
{
    // Presence decides, not content: an empty string and an invalid QVariant both count as filled
    // in, so client_type is the one key added.
    QVariantMap map{{QStringLiteral("product"), QString()}, {QStringLiteral("component"), QVariant()}};
    fillPlatformInfoDefaults(map);
    EXPECT_EQ(map, (QVariantMap{{QStringLiteral("product"), QString()},
                                {QStringLiteral("client_type"), QStringLiteral("zel-pc")},
                                {QStringLiteral("component"), QVariant()}}));
}

TEST(CopilotUtils, ClientTypeNamesKeepOrderAndDropUnknownCodes)
{
    struct Case
    {
        QList<int> codes;
        QStringList names;
    };
    // The last two rows must give an empty list: {-1, 4} holds no known code, and unknown codes
    // leave no placeholder behind.
    const Case cases[] = {
        {{3, 7, 0}, {QStringLiteral("zel-mac"), QStringLiteral("zel-pc")}},
        {{1, 2}, {QStringLiteral("zel-android"), QStringLiteral("zel-ios")}},
        {{-1, 4}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clientTypeNames(c.codes), c.names);
}

TEST(CopilotUtils, CheckIpcResultReadsTheErrorCodeAsText)
{
    struct Case
    {
        const char* name;
        QVariantMap values;
        bool ok;
        QString code;
        QString message;
    };
    // The code is judged by its text. A missing code and an empty string pass, while a numeric 0
    // becomes "0", which is not empty and so counts as an error.
    const Case cases[] = {
        {"no code", {{QStringLiteral("data"), QByteArray("{}")}}, true, QStringLiteral("untouched"),
         QStringLiteral("untouched")},
        {"empty code", {{QStringLiteral("error_code"), QString()}}, true, QStringLiteral("untouched"),
         QStringLiteral("untouched")},
        {"numeric zero", {{QStringLiteral("error_code"), 0}}, false, QStringLiteral("0"), QString()},
        {"code and message",
         {{QStringLiteral("error_code"), QStringLiteral("E42")}, {QStringLiteral("error_message"), QStringLiteral("bad")}},
         false, QStringLiteral("E42"), QStringLiteral("bad")},
        {"code without message", {{QStringLiteral("error_code"), QStringLiteral("E1")}}, false, QStringLiteral("E1"),
         QString()},
    };
    for (const Case& c : cases) {
        // The starting text tells "not written" from "written as empty". A passing result leaves
        // both outputs alone; a failing one writes both, so a code without a message ends with an
        // empty message.
        QString code = QStringLiteral("untouched");
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(checkIpcResult(resultOf(c.values), &code, &message), c.ok) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        // Null outputs are allowed.
        EXPECT_EQ(checkIpcResult(resultOf(c.values)), c.ok) << c.name;
    }
}

TEST(CopilotUtils, AnswerDataWithRepeatedNamesKeepsTheLastValue)
{
    // A repeated name whose first value is an object or an array: the last value wins, and
    // nothing leaks while the first one is dropped (the sanitizer build reports a leak).
    const struct
    {
        const char* name;
        QByteArray data;
        QVariant expected;
    } cases[] = {
        {"object", "{\"a\":{\"b\":{}},\"a\":{\"c\":1}}", QVariantMap{{"a", QVariantMap{{"c", 1}}}}},
        {"inside an array", "[{\"a\":[[1]],\"a\":2}]", QVariantList{QVariantMap{{"a", 2}}}},
        {"text at a text's start", "{\"\xEF\xBB\xBFk\":\"\xEF\xBB\xBFv\"}",
         QVariantMap{{QStringLiteral("\uFEFFk"), QStringLiteral("\uFEFFv")}}},
    };
    // In the first row "a" is {"b":{}} and then {"c":1}, and only {"c":1} may remain. In the last
    // row the bytes EF BB BF open a key and a value; they must come back as the character U+FEFF
    // and not be skipped as a byte order mark.
    for (const auto& c : cases) {
        // The map given as second argument is the base of the answer: its task_id must still be
        // there beside the decoded data.
        const QVariantMap data = ipcResultData(resultOf({{QStringLiteral("data"), c.data}}), {{"task_id", "t"}});
        EXPECT_EQ(data.value("data"), c.expected) << c.name;
        EXPECT_EQ(data.value("task_id"), QVariant("t")) << c.name;
    }
}

TEST(CopilotUtils, AnswerDataAsTextKeepsEveryCharacter)
{
    const struct
    {
        QByteArray data;
        QString expected;
    } cases[] = {
        {"plain words", QStringLiteral("plain words")},
        {"\xEF\xBB\xBFplain", QStringLiteral("\uFEFFplain")},
        {"\xEF\xBB\xBF\xEF\xBB\xBF{:", QStringLiteral("\uFEFF\uFEFF{:")},
        {"\xEF\xBB\xBF", QStringLiteral("\uFEFF")},
        {"\xEF\xBB", QString(2, QChar(QChar::ReplacementCharacter))}, // decoded as before
        {"a\xEF\xBB\xBF", QStringLiteral("a\uFEFF")},
    };
    // Data that is not JSON comes back as text. Each complete EF BB BF gives one U+FEFF, at the
    // start as well as at the end, while the cut-off pair EF BB gives two replacement characters.
    for (const auto& c : cases) {
        const QVariantMap data = ipcResultData(resultOf({{QStringLiteral("data"), c.data}}), {{"task_id", "t"}});
        // Percent encoding makes invisible and broken bytes readable in the failure message.
        EXPECT_EQ(data.value("data"), QVariant(c.expected)) << c.data.toPercentEncoding().toStdString();
    }
}

TEST(CopilotUtils, WithoutManagerScenesAreEmptyAndRecordedAsFailure)
{
    // A stub left behind by another test would make the checks below pointless, so the test stops
    // here in that case.
    ASSERT_EQ(copilotManager(), nullptr);
    LogCapture log;
    EXPECT_TRUE(getSessionScenes(QStringLiteral("copilot_A")).isEmpty());
    const QStringList records = log.lines(QStringLiteral("AICopilotUtils"));
    ASSERT_EQ(records.size(), 1);
    // error_code is matched only up to its opening bracket, which leaves its value open.
    for (const char* piece : {"copilot_id: [copilot_A]", "status: [failure]", "data: [[]]",
                              "error_msg: [copilotManager is null]",
                              "method: [`anonymous-namespace'::getSessionScenes]", "error_code: ["})
        EXPECT_TRUE(records.first().contains(QLatin1String(piece))) << piece << " in " << records.first().toStdString();
    EXPECT_EQ(getSessionType(QStringLiteral("copilot_A")), 0);
}

TEST(CopilotUtils, SessionListRequestWithoutManagerUsesDefaults)
{
    // platform_info is text here and cannot be extended like an object, so the built request must
    // carry a new object in its place.
    const QJsonObject request{{QStringLiteral("page"), 2}, {QStringLiteral("platform_info"), QStringLiteral("text")}};
    const QJsonObject built = buildSessionListRequest(request, QStringLiteral("copilot_A"));
    EXPECT_EQ(built.value(QStringLiteral("page")).toInt(), 2);
    // The default of -1 tells a real 0 from a missing key; a plain toInt() gives 0 for both.
    EXPECT_EQ(built.value(QStringLiteral("sess_type")).toInt(-1), 0);
    EXPECT_EQ(built.value(QStringLiteral("scenes")).toArray(), QJsonArray());
    EXPECT_EQ(built.value(QStringLiteral("platform_info")).toObject(),
              (QJsonObject{{QStringLiteral("product"), QStringLiteral("ZEL")},
                           {QStringLiteral("client_types"), QJsonArray{QStringLiteral("zel-pc")}},
                           {QStringLiteral("component"), QCoreApplication::applicationName()}}));
}

TEST_F(ManagerTest, ScenesTypeAndClientTypesComeFromTheManager)
{
    ASSERT_EQ(copilotManager(), &manager);
    LogCapture log;
    // This time platform_info is an object, so its own key extra has to survive next to the keys
    // filled in.
    const QJsonObject built = buildSessionListRequest(
        QJsonObject{{QStringLiteral("platform_info"), QJsonObject{{QStringLiteral("extra"), true}}}},
        QStringLiteral("copilot_B"));
    EXPECT_EQ(built.value(QStringLiteral("sess_type")).toInt(), 4);
    EXPECT_EQ(built.value(QStringLiteral("scenes")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("type"), 2}, {QStringLiteral("symbol"), QStringLiteral("et")}},
                          QJsonObject{{QStringLiteral("type"), 5}, {QStringLiteral("symbol"), QStringLiteral("wpp")}}}));
    const QJsonObject platform = built.value(QStringLiteral("platform_info")).toObject();
    EXPECT_TRUE(platform.value(QStringLiteral("extra")).toBool());
    EXPECT_EQ(platform.value(QStringLiteral("client_types")).toArray(),
              (QJsonArray{QStringLiteral("zel-mac"), QStringLiteral("zel-pc")}));

    const QStringList records = log.lines(QStringLiteral("AICopilotUtils"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.first().contains(QStringLiteral("status: [success]")));
    EXPECT_TRUE(records.first().contains(
        QStringLiteral("data: [[{\"type\":2,\"symbol\":\"et\"},{\"type\":5,\"symbol\":\"wpp\"}]]")))
        << records.first().toStdString();
    EXPECT_FALSE(records.first().contains(QStringLiteral("error_msg")));
    // One fetch serves both the scenes array and the log record.
    EXPECT_EQ(manager.count(QStringLiteral("getSessionScenes")), 1);
}

TEST_F(ManagerTest, EmptyClientTypeListStaysEmpty)
{
    // An empty list from an installed manager is an answer of its own: it does not fall back to
    // zel-pc as the request without a manager does.
    manager.setClientTypes({});
    const QJsonObject built = buildSessionListRequest(QJsonObject(), QStringLiteral("copilot_C"));
    EXPECT_EQ(built.value(QStringLiteral("platform_info")).toObject().value(QStringLiteral("client_types")).toArray(),
              QJsonArray());
}

TEST_F(ManagerTest, ManagerIsFetchedAfreshOnEveryCall)
{
    EXPECT_EQ(getSessionType(QStringLiteral("copilot_D")), 4);
    // The same id gives 4 before and 0 after this line. A pointer kept from the first call would
    // still lead to the stub, even once the stub is destroyed.
    manager.switchOff();
    EXPECT_EQ(copilotManager(), nullptr);
    EXPECT_EQ(getSessionType(QStringLiteral("copilot_D")), 0);
}
