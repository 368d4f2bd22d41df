// The copilot state record: its entries, its log line and the usage event.

#include <gtest/gtest.h>

#include <QSet>

#include <hostapp/kcoreapplication.h>
#include <hostapp/kdcinfoc.h>

#include "client/aicopilotutils.h"
#include "clienttestkit.h"

using namespace clienttest;

namespace {

// Checks that recording a copilot state writes one log line and, while a data collection object is
// installed, posts one event with the same entries. The object is a local of the test, and the
// application is only given its address, so installing and removing it frames each check. The last
// test works on that object alone and covers how it limits the events it keeps.
class StateRecord : public ClientTest
{
protected:
    void TearDown() override
    {
        // The test body's KDcInfoC is already destroyed here, so a pointer left in the application
        // would dangle into the next test.
        KCoreApplication::coreInstance()->setDcInfo(nullptr);
        ClientTest::TearDown();
    }
};

// Splits the single log line into a set, because the order of entries is not part of the check.
// For any other number of lines it returns a marker such as "<2 lines>", which matches no expected
// set and shows the count in the failure.
QSet<QString> loggedPieces(const testkit::LogCapture& log)
{
    const QStringList lines = log.lines(QStringLiteral("AICopilotUtils"));
    if (lines.size() != 1)
        return {QStringLiteral("<%1 lines>").arg(lines.size())};
    const QStringList pieces = lines.first().split(QStringLiteral(", "));
    return QSet<QString>(pieces.begin(), pieces.end());
}

TEST_F(StateRecord, EntriesFollowTheRecord)
{
    struct Case
    {
        const char* name;
        CopilotStateRecord record;
        // Serves both checks: turned into "key: [value]" pieces for the log, and compared directly
        // with the event's parameters.
        QHash<QString, QString> expected;
    };
    // Between them the cases show that error_code and error_msg are left out when empty, each
    // independently of the other, while data is recorded even when empty.
    const QList<Case> cases = {
        {"success without error texts",
         {true, "copilot_1", "{\"scene\":1}", "", "", "getScene"},
         {{"copilot_id", "copilot_1"}, {"status", "success"}, {"data", "{\"scene\":1}"}, {"method", "getScene"}}},
        {"failure with code and message",
         {false, "copilot_2", "d", "E1", "broken", "setScene"},
         {{"copilot_id", "copilot_2"},
          {"status", "failure"},
          {"data", "d"},
          {"error_code", "E1"},
          {"error_msg", "broken"},
          {"method", "setScene"}}},
        {"empty data still recorded, message without code",
         {false, "copilot_3", "", "", "only message", "m"},
         {{"copilot_id", "copilot_3"}, {"status", "failure"}, {"data", ""}, {"error_msg", "only message"}, {"method", "m"}}},
    };
    KDcInfoC dcInfo;
    KCoreApplication::coreInstance()->setDcInfo(&dcInfo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The object is shared by all rounds, so earlier events must go for the count of one to
        // hold.
        dcInfo.clearEvents();
        testkit::LogCapture log;
        AICopilotUtils::recordCopilotState(c.record);

        QSet<QString> pieces;
        for (auto it = c.expected.constBegin(); it != c.expected.constEnd(); ++it)
            pieces.insert(QStringLiteral("%1: [%2]").arg(it.key(), it.value()));
        EXPECT_EQ(loggedPieces(log), pieces);

        const QList<KDcInfoC::GeneralEvent> events = dcInfo.events();
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].name, QStringLiteral("copilot_staterecord"));
        EXPECT_EQ(events[0].params, c.expected);
        EXPECT_EQ(events[0].kind, 0);
        EXPECT_EQ(events[0].level, 0);
        EXPECT_EQ(events[0].probability, 1.0);
        EXPECT_TRUE(events[0].immediate);
    }
}

TEST_F(StateRecord, WithoutDataCollectionTheRecordIsOnlyLogged)
{
    // A service that was installed and then taken away must not be posted to any more.
    KDcInfoC removed;
    KCoreApplication::coreInstance()->setDcInfo(&removed);
    AICopilotUtils::recordCopilotState({true, "copilot_8", "x", "", "", "getScene"});
    // Shows that the object really was receiving events; otherwise the unchanged count at the end
    // would prove nothing.
    ASSERT_EQ(removed.events().size(), 1);
    KCoreApplication::coreInstance()->setDcInfo(nullptr);

    // Capture starts after the first record, so only the second one's line is counted.
    testkit::LogCapture log;
    AICopilotUtils::recordCopilotState({true, "copilot_9", "x", "", "", "getScene"});
    EXPECT_EQ(loggedPieces(log), QSet<QString>({"copilot_id: [copilot_9]", "status: [success]", "data: [x]",
                                                "method: [getScene]"}));
    ASSERT_EQ(removed.events().size(), 1);
    EXPECT_EQ(removed.events()[0].params.value("copilot_id"), QStringLiteral("copilot_8"));
}

TEST_F(StateRecord, OnlyTheMostRecentEventsAreKept)
{
    // A long page posts a record per copilot call; the service keeps a bounded ring of them.
    KDcInfoC dcInfo;
    // Numbers run from 0 to capacity + 24, so 0 to 24 are dropped and 25 becomes the oldest one
    // kept.
    const int posted = KDcInfoC::capacity() + 25;
    for (int i = 0; i < posted; ++i)
        dcInfo.postGeneralEvent(i % 2 ? QStringLiteral("odd") : QStringLiteral("even"),
                                {{QStringLiteral("n"), QString::number(i)}}, 0, 0, 1.0, true);
    const QList<KDcInfoC::GeneralEvent> events = dcInfo.events();
    ASSERT_EQ(events.size(), KDcInfoC::capacity());
    EXPECT_EQ(events.first().params.value("n"), QString::number(posted - KDcInfoC::capacity())) << "oldest dropped first";
    EXPECT_EQ(events.last().params.value("n"), QString::number(posted - 1));
    // Names alternate with the number, so an even capacity holds exactly half of each.
    EXPECT_EQ(dcInfo.events(QStringLiteral("odd")).size(), KDcInfoC::capacity() / 2);

    // Clearing a ring that has wrapped must also reset its position, so that the next event is
    // both first and only.
    dcInfo.clearEvents();
    dcInfo.postGeneralEvent(QStringLiteral("after"), {}, 0, 0, 1.0, true);
    ASSERT_EQ(dcInfo.events().size(), 1);
    EXPECT_EQ(dcInfo.events().first().name, QStringLiteral("after"));
}

} // namespace
