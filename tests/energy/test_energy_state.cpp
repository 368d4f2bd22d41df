// Remote configuration, energy evaluation, hover tips, component privileges and show
// positions, as pages see them through AiEnergy.

#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QJsonArray>

#include <hostapp/kcoreapplication.h>
#include <orvlite/kruntime.h>

#include <hostapp/kenergyscenario.h>

#include "energy/kenergytipdecision.h"
#include "energy/kjobjaienergy.h"
#include "energyfixture.h"

using namespace testkit;
using namespace energytest;

namespace {

// These tests fetch a configuration as a page, give the account a quota, ask for the energy state
// and check the answer, and they also call the decision functions in energytip directly where
// exact bounds matter. The configuration decides bounds, tip form and show positions, the
// account's privileges decide the figures and whether the widget is shown, and the position of a
// page's last fetch is remembered for its later requests. Fetches are answered through the event
// loop, so tests that call the method themselves drain events before looking at the recorded
// calls. Application name, scenario and installed services are shared by the process, so the tests
// set what they depend on and reinstall what they remove.
class EnergyStateTest : public EnergyTest
{
};

} // namespace

TEST(AiEnergyRegistration, ThreeMethodsWithTheirFlagsResultTypesAndParameters)
{
    struct Expected
    {
        const wchar_t* name;
        qint32 resultType;
    };
    // The order matters as well: the loop below compares entry by entry, so a method that moves in
    // the member list fails here.
    const Expected expected[] = {
        {L"getQelminConfig", 0x8003},
        {L"updatePrivilegeInfo", 0x8003},
        {L"openCustomConfigDialog", 0},
    };
    const KJSMemberList members = KJObjAiEnergy::members();
    // Asserted because the loop runs over the members and indexes the expected array with the same
    // number; a surplus member would read past its end.
    ASSERT_EQ(members.size(), std::size(expected));
    for (size_t i = 0; i < members.size(); ++i) {
        const KJSMember& m = members[i];
        SCOPED_TRACE(QString::fromWCharArray(expected[i].name).toStdString());
        // Both sides become std::wstring, since comparing the raw pointers would compare addresses
        // and not text.
        EXPECT_EQ(std::wstring(m.name), std::wstring(expected[i].name));
        EXPECT_FALSE(m.isProperty);
        EXPECT_EQ(m.flags, 0u);
        EXPECT_EQ(m.resultType, expected[i].resultType);
        ASSERT_EQ(m.paramCount, 2);
        EXPECT_EQ(m.params[0].type, 0x8003);
        EXPECT_EQ(m.params[1].type, 0xc);
        // Building a std::wstring from a null pointer is undefined, so null descriptions have to
        // stop the test before the comparisons below.
        ASSERT_NE(m.params[0].description, nullptr);
        ASSERT_NE(m.params[1].description, nullptr);
        EXPECT_EQ(std::wstring(m.params[0].description), L"RequestArg");
        EXPECT_EQ(std::wstring(m.params[1].description), L"CallBack");
    }
}

TEST(AiEnergyRegistration, WithoutAnObjectMethodsFailWithoutText)
{
    // The constant does not fit a signed 32-bit int as a positive number; the cast gives the
    // negative value in which the handlers return their status.
    const int eFail = int(0x80004005);
    const std::map<std::wstring, int> expected{
        {L"getQelminConfig", 1}, {L"updatePrivilegeInfo", 1}, {L"openCustomConfigDialog", eFail}};
    for (const KJSMember& m : KJObjAiEnergy::members()) {
        SCOPED_TRACE(QString::fromWCharArray(m.name).toStdString());
        // One request carries the members needed by all three methods, together with a callback,
        // so the arguments are valid for each of them and the failure can only come from the
        // missing object. The vector owns the values that "arguments" points to and has to outlive
        // the call.
        std::vector<KJSVariant> items{json({{"show_position", "task_pane"}, {"DlgType", "payDlg"}}), function(9)};
        JSApiArguments arguments;
        arguments.count = int(items.size());
        arguments.items = items.data();
        const JSCallContext context = pageContext();
        KJSVariant result;
        KJSVariant error;
        const int status = reinterpret_cast<JSMethodHandler>(m.handler)(nullptr, &context, &arguments, &result, &error);
        // Checked first because at() throws for a name that is not in the map.
        ASSERT_EQ(expected.count(m.name), 1u);
        EXPECT_EQ(status, expected.at(m.name));
        EXPECT_EQ(error.vt(), VT_EMPTY);
        EXPECT_EQ(result.vt(), VT_EMPTY);
    }
    // An answer queued in spite of the failure would be delivered here and caught by the check
    // below.
    drainEvents();
    EXPECT_TRUE(testCore().calls.empty());
}

TEST_F(EnergyStateTest, ConfigurationReachesThePageAndAFailedFetchKeepsIt)
{
    const CallbackArgs ok = fetch(baseConfig());
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.message, QString());
    EXPECT_DOUBLE_EQ(ok.data.value("highValue").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(ok.data.value("midValue").toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(ok.data.value("lowValue").toDouble(), 0.1);
    EXPECT_EQ(ok.data.value("topLimit").toMap().value("value_text").toString(), "Half of your energy is used");
    EXPECT_EQ(ok.data.value("limitBtn").toMap().value("value_btn_ctl").toInt(), 3);
    EXPECT_EQ(ok.data.value("stateInfo").toMap().value("shortage").toDouble(), 0.1);
    EXPECT_EQ(ok.data.value("clickInfo").toMap().value("click_kind").toString(), "icon");
    EXPECT_EQ(ok.data.value("hoverInfo").toMap().value("tips_text").toString(), "Left: ");
    EXPECT_EQ(ok.data.value("showPosition").toMap().value("task_pane").toInt(), 1);
    EXPECT_TRUE(ok.data.value("consumeTip").toMap().contains("value2"));
    ASSERT_EQ(qelmin().requests().size(), 1);
    EXPECT_EQ(qelmin().requests().at(0).configId, "AIZK1007");
    // The request carries the position with "ai_" in front, while the configuration and the usage
    // data use the page's own "task_pane".
    EXPECT_EQ(qelmin().requests().at(0).position, "ai_task_pane");
    EXPECT_FALSE(qelmin().requests().at(0).forceRefresh);
    EXPECT_EQ(qelmin().requests().at(0).timeoutMs, 0);
    EXPECT_TRUE(qelmin().requests().at(0).extra.isEmpty());
    EXPECT_TRUE(qelmin().requests().at(0).useCache);

    // Failures: a status other than 0, or an empty list.
    struct Case
    {
        // The two rows separate the conditions: a bad status fails although a configuration is
        // supplied, and a good status fails when the list is empty.
        int status;
        QList<QJsonObject> configs;
    } cases[] = {{QelminNetworkError, {baseConfig()}}, {QelminSuccess, {}}};
    for (const Case& c : cases) {
        qelmin().setStatus(c.status);
        qelmin().setConfigs(c.configs);
        core().calls.clear();
        call(energy(), "getQelminConfig", {json({{"show_position", "task_pane"}}), function(1)});
        // The answer comes through the event loop; without draining, no call would be recorded
        // yet.
        drainEvents();
        ASSERT_EQ(core().calls.size(), 1u);
        const CallbackArgs failed = callbackArgs(core().calls.back());
        EXPECT_FALSE(failed.success);
        EXPECT_EQ(failed.message, "network error");
        EXPECT_TRUE(failed.data.isEmpty());
    }
    // The earlier configuration still decides.
    qelmin().setStatus(QelminSuccess);
    // 250 of 1000 used. The widget can only show if "task_pane" is still switched on, so this also
    // proves that the two failed fetches did not clear the configuration.
    setPoints(1000, 250);
    const CallbackArgs state = askState();
    EXPECT_TRUE(state.data.value("showWidget").toBool());
    EXPECT_EQ(state.data.value("tips_text").toString(), "Left: ");
    // The account is asked for the five privileges, in this order.
    EXPECT_EQ(accounts().account()->service()->queries(),
              (QList<QStringList>{{"ai_points_cn", "ai_dom_pdf", "ai_dom_zel", "ai_dom_zom", "ai_dom_vy"}}));
}

TEST_F(EnergyStateTest, ACallWithoutAFunctionIsAnsweredToNobody)
{
    qelmin().setConfigs({baseConfig()});
    setPoints(1000, 250);
    core().calls.clear();
    // The entry is kept (its page context is valid) but holds no function to call.
    KJSVariant null;
    null.raw().vt = VT_NULL;
    EXPECT_EQ(call(energy(), "getQelminConfig", {json({{"show_position", "task_pane"}}), KJSVariant()}).status, 0);
    EXPECT_EQ(call(energy(), "updatePrivilegeInfo", {json({}), null}).status, 0);
    drainEvents();
    EXPECT_TRUE(core().calls.empty());
    // The fetch was made all the same: a later state request sees its configuration.
    EXPECT_TRUE(askState().data.value("showWidget").toBool());
}

TEST_F(EnergyStateTest, MissingMembersReadAsEmptyOrZero)
{
    // The show position is the one member supplied, because without it the widget would stay
    // hidden and the state answer would hold none of the values checked further down.
    const CallbackArgs reply = fetch(QJsonObject{{"show_position", QJsonObject{{"task_pane", 1}}}});
    EXPECT_TRUE(reply.success);
    EXPECT_EQ(reply.data.value("highValue").toDouble(), 0.0);
    EXPECT_TRUE(reply.data.value("hoverInfo").toMap().isEmpty());
    EXPECT_TRUE(reply.data.value("limitBtn").toMap().isEmpty());

    setPoints(1000, 250);
    const CallbackArgs state = askState();
    EXPECT_TRUE(state.data.value("showWidget").toBool());
    EXPECT_EQ(state.data.value("energyRatio").toString(), "75%");
    // Control 0 hides the tip; bounds of 0 give status 0 above 0%.
    EXPECT_FALSE(state.data.value("show_tip").toBool());
    EXPECT_EQ(state.data.value("energyStatus").toInt(), 0);
    EXPECT_EQ(state.data.value("btnText").toString(), QString());
    EXPECT_FALSE(state.data.value("showBtn").toBool());
}

TEST_F(EnergyStateTest, RatioTextStatusAndTotals)
{
    fetch(baseConfig());
    // 4294968296 in numbers. With 1000 consumed the share is about 0.9999998, which is shown as
    // "100%"; a total cut to 32 bits would leave 1000 and give "0%".
    const qint64 big = (qint64(1) << 32) + 1000; // above 32 bits
    // The base bounds give status 0 above 0.3, status 1 above 0.1 up to 0.3, and status 2 from 0.1
    // down. So 250 left of 1000 is 0.25 and status 1, and 100 left is exactly 0.1 and already
    // status 2.
    struct Case
    {
        qint64 total;
        qint64 consumed;
        const char* ratio;
        int status;
        qint64 remaining;
    } cases[] = {
        {1000, 250, "75%", 0, 750},
        {1000, 750, "25%", 1, 250},
        {1000, 800, "20%", 1, 200},
        {1000, 900, "10%", 2, 100},   // at "shortage"
        {1000, 995, "1%", 2, 5},      // 0.005 is raised to 0.01
        {1000, 999, "1%", 2, 1},
        {1000, 1000, "0%", 2, 0},
        {1000, 1500, "0%", 2, 0},     // overdrawn: no negative rest
        {0, 0, "0%", 2, 0},           // no quota at all counts as nothing left
        {0, 5, "0%", 2, 0},
        {1000, -500, "150%", 0, 1500}, // a refund beyond what was used is left over too
        {big, 1000, "100%", 0, big - 1000},
        {big, big - 4294967, "1%", 2, 4294967}, // 0.000999... of the total is raised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1/%2").arg(c.consumed).arg(c.total).toStdString());
        setPoints(c.total, c.consumed);
        const CallbackArgs state = askState();
        ASSERT_TRUE(state.success);
        EXPECT_TRUE(state.data.value("showWidget").toBool());
        EXPECT_EQ(state.data.value("energyRatio").toString(), c.ratio);
        EXPECT_EQ(state.data.value("energyStatus").toInt(), c.status);
        EXPECT_EQ(state.data.value("totalEnergy").toLongLong(), c.total);
        // Consumption is passed on as the account reports it, 1500 or -500 included. Limits apply
        // to what is left: 1500 used of 1000 gives "energy_value" 0.
        EXPECT_EQ(state.data.value("consumeEnergy").toLongLong(), c.consumed);
        const QVariantMap info = state.data.value("collectInfo").toMap();
        // The usage data carries the true rest and not the raised share: with 995 of 1000 used it
        // says 5 beside "1%".
        EXPECT_EQ(info.value("energy_value").toString(), QString::number(c.remaining));
        EXPECT_EQ(info.value("energy_value_count").toString(), QString::number(c.total));
        EXPECT_EQ(info.value("energy_value_percent").toString(), c.ratio);
    }
}

TEST_F(EnergyStateTest, RatioBoundsOfTheDecision)
{
    struct Case
    {
        qint64 total;
        qint64 consumed;
        double ratio;
    } cases[] = {{1000, 995, 0.01}, {1000, 1000, 0}, {1000, 2000, 0}, {0, 0, 0}, {0, 7, 0}, {-5, 0, 0},
                 {4, 1, 0.75}, {1000, 10, 0.99}};
    for (const Case& c : cases) {
        const double r = energytip::remainingRatio(c.total, c.consumed);
        EXPECT_FALSE(std::isnan(r));
        EXPECT_DOUBLE_EQ(r, c.ratio) << c.consumed << "/" << c.total;
    }
    EXPECT_EQ(energytip::ratioText(0.01), "1%");

    // What is left: total minus consumed, never negative, and no overflow at the extremes.
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    struct Rest
    {
        qint64 total;
        qint64 consumed;
        qint64 remaining;
    } rests[] = {{1000, 400, 600}, {1000, 1000, 0}, {1000, 1200, 0}, {0, 0, 0},   {0, -5, 0},
                 {1000, 0, 1000},  {1000, -1, 1001}, {1000, min, max}, {max, -1, max}, {max, min, max},
                 {max, max, 0},    {1, min + 2, max}};
    for (const Rest& c : rests) {
        energytip::State state;
        state.m_totalEnergy = c.total;
        state.m_consumedEnergy = c.consumed;
        EXPECT_EQ(state.remainingEnergy(), c.remaining) << c.consumed << "/" << c.total;
    }
    EXPECT_EQ(energytip::ratioText(0.375), "38%");
}

TEST_F(EnergyStateTest, StatusBoundsAreInclusive)
{
    // A share exactly on a bound belongs to the lower status.
    const QVariantMap bounds{{"shortage", 0.1}, {"nervous", 0.3}};
    // nextafter gives the closest double above the bound, so these rows test the smallest possible
    // step over it: 0.1 itself is status 2 and its neighbour is already status 1.
    struct Case
    {
        double ratio;
        int status;
    } cases[] = {{0.1, 2}, {std::nextafter(0.1, 1.0), 1}, {0.3, 1}, {std::nextafter(0.3, 1.0), 0}, {0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(energytip::energyStatus(c.ratio, bounds), c.status) << c.ratio;

    // The same through the page, with figures and bounds that doubles hold exactly.
    fetch(withMember(withMember(baseConfig(), "state_space", "shortage", 0.25), "state_space", "nervous", 0.5));
    // With a total of 1024, 768 used leaves 256 or 0.25, exactly "shortage" and status 2; 767
    // leaves 257 and status 1. 512 used leaves 0.5, exactly "nervous" and still status 1; 511
    // leaves 513 and status 0.
    struct Points
    {
        qint64 consumed;
        int status;
    } points[] = {{768, 2}, {767, 1}, {512, 1}, {511, 0}};
    for (const Points& p : points) {
        setPoints(1024, p.consumed);
        EXPECT_EQ(askState().data.value("energyStatus").toInt(), p.status) << p.consumed << "/1024";
    }
}

TEST_F(EnergyStateTest, ARecordExpiringNowIsExpired)
{
    // The time is handed to the function, so the bound can be hit to the second without depending
    // on the clock. An expiry of -1 means that the record does not expire.
    const qint64 now = 1700000000;
    struct Case
    {
        qint64 expiry;
        bool expired;
    } cases[] = {{now - 1, true}, {now, true}, {now + 1, false}, {-1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(energytip::isExpired(privilege("pts-1", 1000, 10, c.expiry), now), c.expired) << c.expiry;
}

TEST_F(EnergyStateTest, EveryHoverTipForm)
{
    // Control 0 hides the tip, 2 and 3 append the share, 4 and 5 append rest and total, and 3 and
    // 5 also bring the button. Values outside that range, here 6 and -1, behave like 1 and show
    // the prefix alone.
    struct Case
    {
        int control;
        bool showTip;
        const char* text; // null: no "tips_text"
        const char* button;
    } cases[] = {
        {0, false, nullptr, ""},
        {1, true, "Left: ", ""},
        {2, true, "Left: 60%", ""},
        {3, true, "Left: 60%", "Buy"},
        {4, true, "Left: 600/1000", ""},
        {5, true, "Left: 600/1000", "Buy"},
        {6, true, "Left: ", ""},
        {-1, true, "Left: ", ""},
    };
    // Set once for all rows: fetching a configuration leaves the account's privileges alone, so
    // 600 of 1000 stays available throughout.
    setPoints(1000, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        fetch(withMember(baseConfig(), "hover_tips", "tips_show_control", c.control));
        const CallbackArgs state = askState();
        EXPECT_EQ(state.data.value("show_tip").toBool(), c.showTip);
        // A hidden tip leaves the key out, it does not send an empty text. The button text, by
        // contrast, reads as empty whenever there is no button.
        EXPECT_EQ(state.data.contains("tips_text"), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(state.data.value("tips_text").toString(), c.text);
        }
        EXPECT_EQ(state.data.value("btnText").toString(), c.button);
        EXPECT_EQ(state.data.value("showBtn").toBool(), QString(c.button) != "");
    }
    // The page path never pops and never marks a level.
    EXPECT_EQ(marker("/HighLimitPop"), QString());
    EXPECT_EQ(marker("/PopValue"), QString());
    // The stored figure is the total of the quota, 1000, and not the 600 that are left.
    EXPECT_EQ(marker("/LastEnergyValue"), "1000");
}

TEST_F(EnergyStateTest, ExhaustedQuotaShowsTheUsedUpText)
{
    // The rest decides, not the form of the tip: percentage and count forms both give way to the
    // used-up text at 0, overdrawn and absent quotas included. One remaining unit of 1000 is
    // enough to bring the normal text back.
    struct Case
    {
        int control;
        qint64 total;
        qint64 consumed;
        const char* text;
    } cases[] = {
        {4, 1000, 1000, "Energy used up"},
        {2, 1000, 1200, "Energy used up"},
        {2, 0, 0, "Energy used up"},
        {4, 1000, 999, "Left: 1/1000"},
    };
    for (const Case& c : cases) {
        fetch(withMember(baseConfig(), "hover_tips", "tips_show_control", c.control));
        setPoints(c.total, c.consumed);
        const CallbackArgs state = askState();
        EXPECT_EQ(state.data.value("tips_text").toString(), c.text) << c.consumed << "/" << c.total;
    }
    // A hidden tip keeps no text.
    fetch(withMember(baseConfig(), "hover_tips", "tips_show_control", 0));
    setPoints(1000, 1000);
    EXPECT_FALSE(askState().data.contains("tips_text"));
}

TEST_F(EnergyStateTest, ComponentPrivilegeHidesTheWidgetByApplicationName)
{
    fetch(baseConfig());
    // An hour to either side keeps the expiry cases clear of the time the test takes to run.
    const qint64 past = QDateTime::currentSecsSinceEpoch() - 3600;
    const qint64 future = QDateTime::currentSecsSinceEpoch() + 3600;
    // The application name is matched without regard to case, as "ZEL" and "vY" show. Hiding the
    // widget takes a record that has an id, has not expired and belongs to the running
    // application.
    struct Case
    {
        const char* appName;
        const char* privilegeName;
        const char* id;
        qint64 expiry;
        bool shown;
    } cases[] = {
        {"ZEL", "ai_dom_zel", "dom-1", -1, false},
        {"zel", "ai_dom_zel", "dom-1", future, false},
        {"Zom", "ai_dom_zom", "dom-1", -1, false},
        {"vY", "ai_dom_vy", "dom-1", -1, false},
        {"PDF", "ai_dom_pdf", "dom-1", -1, false},
        {"zel", "ai_dom_zel", "dom-1", past, true},  // expired
        {"zel", "ai_dom_zel", "", -1, true},         // not held
        {"zom", "ai_dom_zel", "dom-1", -1, true},    // another application's privilege
        {"writer", "ai_dom_vy", "dom-1", -1, true},  // no component privilege here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.appName) + " " + c.privilegeName);
        orvlite::KRuntime::setAppName(c.appName);
        // Also drops the component privilege of the previous row, because the helper leaves the
        // points privilege as the only one. It has to come before the next line for that reason.
        setPoints(1000, 100);
        accounts().account()->service()->setPrivilege(c.privilegeName, privilege(c.id, 1, 0, c.expiry));
        const CallbackArgs state = askState();
        EXPECT_TRUE(state.success);
        EXPECT_EQ(state.data.value("showWidget").toBool(), c.shown);
        if (!c.shown) {
            // A hidden widget is a successful answer with nothing but "showWidget" in it, so no
            // figures or usage data go out.
            EXPECT_EQ(state.data.size(), 1);
        } else {
            // The report keeps the spelling of the application name; only the match ignores case.
            EXPECT_EQ(state.data.value("collectInfo").toMap().value("comp").toString(), c.appName);
        }
    }
}

TEST_F(EnergyStateTest, PointsPrivilegeAndShowPositionGateTheWidget)
{
    const qint64 past = QDateTime::currentSecsSinceEpoch() - 10;
    // The first row is the one where all conditions hold, and the others break one condition at a
    // time: the position is off or unknown, or the points record is not held, expired or absent.
    struct Case
    {
        const char* name;
        const char* position;
        const char* pointsId; // null: no points record
        qint64 expiry;
        bool shown;
    } cases[] = {
        {"usable", "task_pane", "pts-1", -1, true},
        {"position switched off", "off_pane", "pts-1", -1, false},
        {"position not configured", "ribbon", "pts-1", -1, false},
        {"points not held", "task_pane", "", -1, false},
        {"points expired", "task_pane", "pts-1", past, false},
        {"no privileges at all", "task_pane", nullptr, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state request names no position, so the one given with this fetch is what the widget
        // is judged by.
        fetch(baseConfig(), c.position);
        accounts().account()->service()->clearPrivileges();
        // The record is set directly because the id and the expiry vary here, which the points
        // helper does not let a test choose.
        if (c.pointsId)
            accounts().account()->service()->setPrivilege("ai_points_cn", privilege(c.pointsId, 1000, 10, c.expiry));
        const CallbackArgs state = askState();
        EXPECT_EQ(state.data.value("showWidget").toBool(), c.shown);
        if (c.shown) {
            EXPECT_EQ(state.data.value("collectInfo").toMap().value("open_position").toString(), c.position);
        }
    }
    // Without any configuration every position is off.
    fetch(QJsonObject{{"unrelated", 1}});
    setPoints(1000, 10);
    EXPECT_FALSE(askState().data.value("showWidget").toBool());
}

TEST_F(EnergyStateTest, EachPageGetsItsOwnAnswersAndShowPosition)
{
    // The function numbers differ by page and by method, so a delivered call can be traced to the
    // page and the request it answers.
    struct Page
    {
        JSCallContext context;
        const char* position;
        int fetchFunction;
        int stateFunction;
        int dialogFunction;
    };
    const Page pages[] = {{pageContext(11, 1100), "task_pane", 31, 33, 35},
                          {pageContext(12, 1200), "off_pane", 32, 34, 36}};
    qelmin().setConfigs({baseConfig()});
    setPoints(1000, 250);
    // Both pages ask before any answer arrives; each answer reaches its own page.
    auto askBoth = [&](const char* method, int Page::*functionOf, QVariantMap arguments) {
        core().calls.clear();
        for (const Page& page : pages) {
            QVariantMap request = arguments;
            // An empty "show_position" in the arguments is a placeholder for the page's own
            // position. The state request has none, so there the module must remember the position
            // from each page's fetch.
            if (request.contains("show_position"))
                request.insert("show_position", page.position);
            EXPECT_EQ(call(energy(), method, {json(request), function(page.*functionOf)}, page.context).status, 0);
        }
        // Draining after both calls is what makes the requests overlap. Had it happened inside the
        // loop, the first page would be served before the second asks, and a mixed-up callback
        // could go unnoticed.
        drainEvents();
        std::map<int, CallbackArgs> answers;
        for (const RecordedCall& delivered : core().calls) {
            const int id = functionId(delivered.function);
            for (const Page& page : pages) {
                if (page.*functionOf == id) {
                    EXPECT_EQ(delivered.context.id, page.context.id);
                    EXPECT_EQ(delivered.context.id64, page.context.id64);
                }
            }
            // The map keeps one answer per function, so a second one would silently overwrite the
            // first; the count is checked before storing. The size check after the loop finds a
            // page that got no answer.
            EXPECT_EQ(answers.count(id), 0u) << "answered twice: " << id;
            answers[id] = callbackArgs(delivered);
        }
        EXPECT_EQ(answers.size(), std::size(pages)) << method;
        return answers;
    };

    std::map<int, CallbackArgs> fetched = askBoth("getQelminConfig", &Page::fetchFunction, {{"show_position", ""}});
    for (const Page& page : pages) {
        EXPECT_TRUE(fetched[page.fetchFunction].success) << page.position;
    }

    // The state follows each page's own position: on for the first, off for the second.
    std::map<int, CallbackArgs> states = askBoth("updatePrivilegeInfo", &Page::stateFunction, {});
    const CallbackArgs shown = states[pages[0].stateFunction];
    EXPECT_TRUE(shown.data.value("showWidget").toBool());
    EXPECT_EQ(shown.data.value("collectInfo").toMap().value("open_position").toString(), "task_pane");
    // The whole map is compared: the second page gets the hidden answer and none of the first
    // page's figures.
    EXPECT_EQ(states[pages[1].stateFunction].data, (QVariantMap{{"showWidget", false}}));

    // A dialog reports the opening page's position, to that page's callback.
    for (const Page& page : pages) {
        SCOPED_TRACE(page.position);
        core().calls.clear();
        call(energy(), "openCustomConfigDialog", {json({{"DlgType", "consumeDlg"}}), function(page.dialogFunction)},
             page.context);
        ASSERT_EQ(core().calls.size(), 1u);
        EXPECT_EQ(functionId(core().calls[0].function), page.dialogFunction);
        // The second page's position is switched off, yet its dialog still answers and reports
        // "off_pane"; the show position gates the widget and not the dialogs.
        EXPECT_EQ(callbackArgs(core().calls[0]).data.value("collectInfo").toMap().value("open_position").toString(),
                  page.position);
    }
}

TEST_F(EnergyStateTest, MissingAccountOrServiceEndsTheRequestQuietly)
{
    fetch(baseConfig());
    setPoints(1000, 10);
    struct Case
    {
        const char* name;
        QJsonObject scenario;
    } cases[] = {
        {"signed out", QJsonObject{{"signed_in", false}}},
        {"no privilege service", QJsonObject{{"privilege_service", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags go back to true before the case's own scenario, so that a row takes away one
        // thing and nothing is left over from the row before.
        accounts().loadScenario(QJsonObject{{"signed_in", true}, {"privilege_service", true}});
        accounts().loadScenario(c.scenario);
        // Starts as true, so the check below fails if the helper leaves the flag alone. The event
        // flag follows the same pattern.
        bool called = true;
        askState(&called);
        EXPECT_FALSE(called);
        bool dispatched = true;
        notify(&dispatched);
        EXPECT_FALSE(dispatched);
    }
    // No account service installed at all.
    accounts().loadScenario(QJsonObject{{"signed_in", true}, {"privilege_service", true}});
    KCoreApplication::coreInstance()->setAccountSDK(nullptr);
    bool called = true;
    askState(&called);
    EXPECT_FALSE(called);
    // Put back before the final request, which shows that the module recovers once the service
    // returns and needs no new fetch.
    KCoreApplication::coreInstance()->setAccountSDK(&accounts());
    // The query went out only while the service was there.
    EXPECT_TRUE(askState(&called).data.value("showWidget").toBool());
    EXPECT_TRUE(called);
}

TEST_F(EnergyStateTest, ArgumentErrors)
{
    const int eFail = int(0x80004005);
    // Two kinds of error are kept apart. A missing argument or callback gives status 1 and
    // "invalid param"; a complete call whose dialog type is empty, absent or not inside a JSON
    // object gives the failure code and "empty type".
    struct Case
    {
        const char* method;
        KJSVariantList arguments;
        int status;
        const char* error;
    } cases[] = {
        {"getQelminConfig", {}, 1, "invalid param"},
        {"getQelminConfig", {json({{"show_position", "task_pane"}})}, 1, "invalid param"},
        {"updatePrivilegeInfo", {json({})}, 1, "invalid param"},
        {"openCustomConfigDialog", {}, 1, "invalid param"},
        {"openCustomConfigDialog", {json({{"DlgType", ""}}), function(3)}, eFail, "empty type"},
        {"openCustomConfigDialog", {json({}), function(3)}, eFail, "empty type"},
        {"openCustomConfigDialog", {text("payDlg"), function(3)}, eFail, "empty type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const CallResult r = call(energy(), c.method, c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.errorText(), c.error);
        EXPECT_TRUE(r.untouched());
    }
    // A refused call must not answer later either, so pending events are run before the record is
    // checked.
    drainEvents();
    EXPECT_TRUE(core().calls.empty());

    // Without the function-call service the state request is refused.
    core().offerFunctionCaller = false;
    const CallResult refused = call(energy(), "updatePrivilegeInfo", {json({}), function(2)});
    // This refusal carries the failure code without a text, unlike the argument errors above.
    EXPECT_EQ(refused.status, eFail);
    EXPECT_EQ(refused.errorText(), QString());
    core().offerFunctionCaller = true;
}

TEST_F(EnergyStateTest, ScenarioDrivesTheHostServices)
{
    // The total is given as text and the consumption as a JSON number, and both have to arrive as
    // whole numbers. 6000000000 is beyond 32 bits, so a narrowed figure would show in the checks
    // below.
    const QJsonObject scenario{
        {"app_name", "ZOM"},
        {"version", "13.0.2"},
        {"account",
         QJsonObject{{"signed_in", true},
                     {"user_id", "u-100"},
                     {"privileges", QJsonObject{{"ai_points_cn", QJsonObject{{"id", "pts-9"},
                                                                             {"total", "6000000000"},
                                                                             {"consumed", 1500000000.0},
                                                                             {"expiry", -1}}}}}}},
        {"qelmin", QJsonObject{{"status", 0}, {"configs", QJsonArray{withMember(baseConfig(), "hover_tips",
                                                                                 "tips_show_control", 4)}}}},
    };
    hostapp::loadEnergyScenario(scenario, &accounts(), &qelmin());
    EXPECT_EQ(orvlite::KRuntime::appName(), "ZOM");
    EXPECT_EQ(QCoreApplication::applicationName(), "ZOM"); // the name platform information gives
    EXPECT_EQ(KCoreApplication::coreInstance()->getUserId(), "u-100");

    core().calls.clear();
    // Called directly, because the fetch helper takes a configuration of its own and would bypass
    // the one loaded from the scenario.
    call(energy(), "getQelminConfig", {json({{"show_position", "task_pane"}}), function(1)});
    drainEvents();
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_TRUE(callbackArgs(core().calls.back()).success);

    const CallbackArgs state = askState();
    EXPECT_EQ(state.data.value("totalEnergy").toLongLong(), 6000000000LL);
    EXPECT_EQ(state.data.value("consumeEnergy").toLongLong(), 1500000000LL);
    // 6000000000 less 1500000000 leaves 4500000000, three quarters of the total. Control 4 shows
    // this as rest and total.
    EXPECT_EQ(state.data.value("tips_text").toString(), "Left: 4500000000/6000000000");
    EXPECT_EQ(state.data.value("energyRatio").toString(), "75%");
    // The framework entry follows the scenario's "version", not the "app_name".
    EXPECT_EQ(state.data.value("collectInfo").toMap().value("framework").toString(), "13.0.2");
    EXPECT_EQ(marker("/LastEnergyValue"), "6000000000");

    // A failing fetch from the scenario.
    hostapp::loadEnergyScenario(QJsonObject{{"qelmin", QJsonObject{{"status", 1}}}}, &accounts(), &qelmin());
    core().calls.clear();
    call(energy(), "getQelminConfig", {json({{"show_position", "task_pane"}}), function(1)});
    drainEvents();
    ASSERT_EQ(core().calls.size(), 1u);
    // The status from the second scenario is enough to fail the fetch, although that scenario
    // lists no configurations.
    EXPECT_EQ(callbackArgs(core().calls.back()).message, "network error");
}
