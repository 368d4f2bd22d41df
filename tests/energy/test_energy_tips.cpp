// The pop decision of privilege notifications: level choice, popping once, the reset
// after a recharge, and the markers in the host configuration store.

#include <QSettings>

#include <orvlite/kruntime.h>

#include "energyfixture.h"

using namespace testkit;
using namespace energytest;

namespace {

class EnergyTipTest : public EnergyTest
{
protected:
    void SetUp() override
    {
        EnergyTest::SetUp();
        fetch(baseConfig());
    }
};

} // namespace

TEST_F(EnergyTipTest, LevelChoiceAndPoppingOnce)
{
    struct Case
    {
        qint64 consumed; // of 1000
        const char* marker; // null: no level applies
        const char* text;
        const char* popValue;
    } cases[] = {
        {400, nullptr, nullptr, nullptr},                             // r 0.6 above high
        {500, "/HighLimitPop", "Half of your energy is used", "0.5"}, // r 0.5 at high
        {600, "/HighLimitPop", "Half of your energy is used", "0.5"},
        {750, "/MidLimitPop", "Energy is running low", "0.3"},
        {950, "/LowLimitPop", "Energy is nearly gone", "0.1"},
        {1000, "/LowLimitPop", "Energy used up", "0.1"}, // exhausted: the used-up text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.consumed);
        // A fresh store per case.
        QTemporaryDir dir;
        orvlite::KRuntime::setConfigFile(dir.filePath("case.ini"));
        setPoints(1000, c.consumed);
        bool dispatched = false;
        const CallbackArgs first = notify(&dispatched);
        ASSERT_TRUE(dispatched);
        EXPECT_TRUE(first.success);
        EXPECT_TRUE(first.data.value("showWidget").toBool());
        EXPECT_EQ(first.data.value("show_tip").toBool(), c.marker != nullptr);
        // The button text comes with every notification (control 3).
        EXPECT_EQ(first.data.value("btnText").toString(), "Get more");
        EXPECT_TRUE(first.data.value("showBtn").toBool());
        if (c.marker) {
            EXPECT_EQ(first.data.value("tips_text").toString(), c.text);
            EXPECT_EQ(marker(c.marker), "1");
            EXPECT_EQ(marker("/PopValue"), c.popValue);
        } else {
            EXPECT_FALSE(first.data.contains("tips_text"));
            EXPECT_EQ(marker("/PopValue"), QString());
        }
        // The same state again pops nothing.
        const CallbackArgs second = notify();
        EXPECT_FALSE(second.data.value("show_tip").toBool());
        EXPECT_TRUE(second.data.value("showWidget").toBool());
        EXPECT_TRUE(core().calls.empty()); // notifications never call page callbacks
    }
    orvlite::KRuntime::setConfigFile(m_storeFile);
}

TEST_F(EnergyTipTest, TipsSwitchedOffPopNothingButKeepTheButton)
{
    fetch(withMember(baseConfig(), "consume_tips", "consume_tips_show", 0));
    setPoints(1000, 600);
    const CallbackArgs state = notify();
    EXPECT_FALSE(state.data.value("show_tip").toBool());
    EXPECT_EQ(state.data.value("btnText").toString(), "Get more");
    EXPECT_EQ(marker("/HighLimitPop"), QString());

    // Button controls outside 1..3 give no button.
    QJsonObject config = baseConfig();
    QJsonObject tips = config.value("consume_tips").toObject();
    for (int control : {0, 4}) {
        QJsonObject button = tips.value("value_btn").toObject();
        button.insert("value_btn_ctl", control);
        tips.insert("value_btn", button);
        config.insert("consume_tips", tips);
        fetch(config);
        const CallbackArgs noButton = notify();
        EXPECT_EQ(noButton.data.value("btnText").toString(), QString()) << control;
        EXPECT_FALSE(noButton.data.value("showBtn").toBool());
    }
}

TEST_F(EnergyTipTest, RechargeResetsTheMarkersItClimbedOver)
{
    struct Case
    {
        const char* name;
        qint64 lastTotal;  // stored "/LastEnergyValue"
        const char* popValue;
        qint64 total;
        qint64 consumed;
        const char* high;
        const char* mid;
        const char* low;
    } cases[] = {
        {"above high", 1000, "0.1", 2000, 600, "0", "0", "0"},  // r 0.7
        {"at high", 1000, "0.1", 2000, 1000, "0", "0", "0"},    // r 0.5
        {"between mid and high", 1000, "0.1", 2000, 1200, "1", "0", "0"}, // r 0.4
        {"between low and mid", 1000, "0.1", 2000, 1600, "1", "1", "0"},  // r 0.2
        {"below the popped value", 1000, "0.5", 2000, 1200, "1", "1", "1"},
        {"no recharge", 2000, "0.1", 2000, 600, "1", "1", "1"},
        {"total beyond 32 bits, unchanged", 5000000000LL, "0.1", 5000000000LL, 0, "1", "1", "1"},
        {"total beyond 32 bits, grown", 5000000000LL, "0.1", 5000000001LL, 0, "0", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"/HighLimitPop", "/MidLimitPop", "/LowLimitPop"})
            setMarker(name, "1");
        setMarker("/PopValue", c.popValue);
        setMarker("/LastEnergyValue", QString::number(c.lastTotal));
        setPoints(c.total, c.consumed);
        const CallbackArgs state = notify();
        EXPECT_EQ(marker("/HighLimitPop"), c.high);
        EXPECT_EQ(marker("/MidLimitPop"), c.mid);
        EXPECT_EQ(marker("/LowLimitPop"), c.low);
        EXPECT_EQ(marker("/LastEnergyValue"), QString::number(c.total));
        // An evaluation that sees the total grow pops nothing.
        if (c.total > c.lastTotal) {
            EXPECT_FALSE(state.data.value("show_tip").toBool());
        }
    }
}

TEST_F(EnergyTipTest, RechargeThenConsumptionPopsTheLevelAgain)
{
    setPoints(1000, 600); // r 0.4: high
    EXPECT_TRUE(notify().data.value("show_tip").toBool());
    setPoints(2000, 600); // recharge, r 0.7
    EXPECT_FALSE(notify().data.value("show_tip").toBool());
    EXPECT_EQ(marker("/HighLimitPop"), "0");
    setPoints(2000, 1100); // r 0.45: high once more
    const CallbackArgs again = notify();
    EXPECT_TRUE(again.data.value("show_tip").toBool());
    EXPECT_EQ(again.data.value("tips_text").toString(), "Half of your energy is used");
}

TEST_F(EnergyTipTest, PageRequestsResetButNeverPop)
{
    setMarker("/HighLimitPop", "1");
    setMarker("/PopValue", "0.5");
    setMarker("/LastEnergyValue", "1000");
    setPoints(3000, 300); // recharge on the page path
    const CallbackArgs state = askState();
    EXPECT_EQ(state.data.value("tips_text").toString(), "Left: ");
    EXPECT_EQ(marker("/HighLimitPop"), "0");
    setPoints(3000, 2000); // r 0.33: would be high on a notification
    askState();
    EXPECT_EQ(marker("/HighLimitPop"), "0");
    EXPECT_EQ(marker("/PopValue"), "0.5");
}

TEST_F(EnergyTipTest, MarkersSurviveReopeningTheStore)
{
    setPoints(1000, 750);
    EXPECT_TRUE(notify().data.value("show_tip").toBool());

    // Another store, then the first one again, as after a restart of the host.
    QTemporaryDir other;
    orvlite::KRuntime::setConfigFile(other.filePath("other.ini"));
    EXPECT_EQ(marker("/MidLimitPop"), QString());
    orvlite::KRuntime::setConfigFile(m_storeFile);
    EXPECT_EQ(marker("/MidLimitPop"), "1");
    EXPECT_EQ(marker("/PopValue"), "0.3");
    EXPECT_EQ(marker("/LastEnergyValue"), "1000");

    // The file itself holds the per-user keys under the plug-in prefix.
    QSettings file(m_storeFile, QSettings::IniFormat);
    EXPECT_EQ(file.value(orvlite::KRuntime::pluginPerfix() + "brisomel/u-100/MidLimitPop").toString(), "1");

    // Read back, the level does not pop again.
    EXPECT_FALSE(notify().data.value("show_tip").toBool());

    // Markers belong to the user: another user pops the level for himself.
    accounts().account()->setUserId("u-200");
    EXPECT_TRUE(notify().data.value("show_tip").toBool());
    accounts().account()->setUserId("u-100");
}

TEST_F(EnergyTipTest, NotificationWithoutWidgetStillReachesThePage)
{
    fetch(baseConfig(), "off_pane");
    setPoints(1000, 600);
    bool dispatched = false;
    const CallbackArgs state = notify(&dispatched);
    ASSERT_TRUE(dispatched);
    EXPECT_TRUE(state.success);
    EXPECT_EQ(state.data, (QVariantMap{{"showWidget", false}}));
    EXPECT_EQ(marker("/HighLimitPop"), QString());
}
