// The pay, privilege and consume dialogs: their host calls or tab URL, the dialog
// callback, and the usage data in every result.

#include <QJsonArray>

#include <hostapp/kcoreapplication.h>
#include <hostapp/kplugin.h>
#include <hostapp/kpluginmanager.h>
#include <orvlite/kruntime.h>

#include "energyfixture.h"

using namespace testkit;
using namespace energytest;

namespace {

// The dialog tests send openCustomConfigDialog to the energy object as a page would and compare
// two sides: the arguments of the dialog callback and the calls recorded by the two host services.
// A configuration has to be fetched first, because the dialogs take their button, address and pay
// data from the one the page fetched last. Pay pages show up in the account service's upgrade
// requests and framed pages in the privilege resource's clicked infos, while a tab address goes
// back to the page in the usage data. The services live as long as the process, so tests clear the
// records between fetch and dialog and put back any service they take away.
const QStringList kUsageKeys{"comp", "ai_type", "page_name", "open_position", "page_type", "energy_value",
                             "energy_value_count", "energy_value_percent", "framework", "plugin_version "};

class EnergyDialogTest : public EnergyTest
{
protected:
    // Swaps the whole "value_btn" object instead of merging into it, so a member missing from the
    // given button is really missing and no URL of the base button shows through. QJsonObject
    // hands out copies, hence the changed section has to be inserted back into the configuration.
    QJsonObject withButton(const QJsonObject& button) const
    {
        QJsonObject config = baseConfig();
        QJsonObject tips = config.value("consume_tips").toObject();
        tips.insert("value_btn", button);
        config.insert("consume_tips", tips);
        return config;
    }

    // Opens the dialog and answers the dialog callback (none: success false, empty data).
    CallbackArgs open(const QString& type, bool* called = nullptr, int functionNo = 4)
    {
        // Calls recorded by the preceding fetch must go first, or the checks below would take the
        // fetch's answer for the dialog's. No events are drained here, so the answer has to be
        // recorded by the time the call returns.
        testCore().calls.clear();
        const CallResult r = call(energy(), "openCustomConfigDialog", {json({{"DlgType", type}}), function(functionNo)});
        // The call itself succeeds even when no dialog can be opened; success or failure of the
        // dialog travels in the callback.
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.untouched());
        if (called)
            *called = !testCore().calls.empty();
        if (testCore().calls.empty())
            return CallbackArgs();
        // A changed function number shows which callback was used, so an answer sent to an older
        // callback fails here.
        EXPECT_EQ(functionId(testCore().calls.back().function), functionNo);
        return lastCallback();
    }
};

} // namespace

TEST_F(EnergyDialogTest, DialogsCallTheHostOrHandBackATabUrl)
{
    // Control 2 asks for a framed page. The frame checks below expect this height and width in
    // both framed cases, so the privilege row repeats the same 480 and 640.
    const QJsonObject innerButton{{"value_btn_ctl", 2},     {"value_btn_text", "See plans"},
                                  {"value_btn_url", "https://plans.example.test/frame"},
                                  {"height", 480},          {"width", 640}};
    // One row is one way a dialog can end: a pay page, a framed page, a tab address for the page
    // to open, or, for a control value without a meaning such as 7, a plain report with neither
    // host call nor "next_page".
    struct Case
    {
        const char* name;
        const char* type;
        QJsonObject button; // empty: the base configuration's
        QVariantMap report;
        const char* csource;    // null: no pay page
        const char* innerLink;  // null: no framed page
        const char* buttonText; // of the framed page
    } cases[] = {
        {"pay", "payDlg", {},
         {{"energy_action", "hover"}, {"button_name", "pay"}, {"next_page", "pay_page"}},
         "energy_hover&payconfig=pc9&sku_key=sku7", nullptr, nullptr},
        {"consume, tab", "consumeDlg", {},
         {{"energy_action", "tips_show"}, {"button_name", "pay"}, {"next_page", "tab_url"},
          {"jump_url", "https://pay.example.test/more"}},
         nullptr, nullptr, nullptr},
        {"consume, pay page", "consumeDlg",
         QJsonObject{{"value_btn_ctl", 1}, {"value_btn_url", "https://x.example.test"}, {"csource", "tip"},
                     {"payconfig", "p2"}, {"sku_key", "s3"}},
         {{"energy_action", "tips_show"}, {"button_name", "pay"}, {"next_page", "pay_page"}},
         "tip&payconfig=p2&sku_key=s3", nullptr, nullptr},
        {"consume, framed page", "consumeDlg", innerButton,
         {{"energy_action", "tips_show"}, {"button_name", "pay"}, {"next_page", "frame_url"}}, nullptr,
         "https://plans.example.test/frame", "See plans"},
        {"consume, unknown control", "consumeDlg",
         QJsonObject{{"value_btn_ctl", 7}, {"value_btn_url", "https://x.example.test"}},
         {{"energy_action", "tips_show"}, {"button_name", "pay"}}, nullptr, nullptr, nullptr},
        {"privilege, tab", "privilegeDlg",
         QJsonObject{{"click_control", 3}, {"url", "https://energy.example.test/info"}},
         {{"energy_action", "show"}, {"button_name", "energy_icon"}, {"next_page", "tab_url"},
          {"jump_url", "https://energy.example.test/info"}},
         nullptr, nullptr, nullptr},
        // The privilege dialog frames its own page, not the consume button's.
        {"privilege, framed page", "privilegeDlg",
         QJsonObject{{"click_control", 2}, {"url", "https://energy.example.test/frame"}, {"height", 480},
                     {"width", 640}, {"value_btn_url", "https://pay.example.test/more"},
                     {"value_btn_text", "Get more"}},
         {{"energy_action", "show"}, {"button_name", "energy_icon"}, {"next_page", "frame_url"}}, nullptr,
         "https://energy.example.test/frame", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button is part of the configuration, so a new one takes effect through a new fetch.
        // An empty button keeps the base one, whose control 3 leads to the tab address.
        fetch(c.button.isEmpty() ? baseConfig() : withButton(c.button));
        accounts().clearRecords();
        qelmin().clearRecords();
        bool called = false;
        const CallbackArgs result = open(c.type, &called);
        ASSERT_TRUE(called);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.message, QString());
        // An opened dialog answers with the usage data and nothing beside it.
        ASSERT_EQ(result.data.keys(), QStringList{"collectInfo"});
        const QVariantMap info = result.data.value("collectInfo").toMap();
        for (auto it = c.report.cbegin(); it != c.report.cend(); ++it)
            EXPECT_EQ(info.value(it.key()), it.value()) << it.key().toStdString();
        // The loop above finds missing or wrong members but not surplus ones. These two lines
        // close that gap: with control 7, for instance, neither "next_page" nor "jump_url" may
        // appear.
        EXPECT_EQ(info.contains("next_page"), c.report.contains("next_page"));
        EXPECT_EQ(info.contains("jump_url"), c.report.contains("jump_url"));
        for (const QString& key : kUsageKeys)
            EXPECT_TRUE(info.contains(key)) << key.toStdString();

        if (c.csource) {
            // The size is asserted before the element is read, since at(0) on an empty list is out
            // of range. Exactly one request also rules out a pay page opened twice.
            ASSERT_EQ(accounts().upgradeRequests().size(), 1);
            const QVariantMap pay = accounts().upgradeRequests().at(0);
            // The source string is joined from three members of the button: "tip", "p2" and "s3"
            // become "tip&payconfig=p2&sku_key=s3".
            EXPECT_EQ(pay.value("csource").toString(), c.csource);
            // Without an active window the expected handle is 0, and a missing key would read as 0
            // too. The presence check keeps the comparison below from passing on a missing parent.
            EXPECT_TRUE(pay.contains("parentWidget"));
            EXPECT_EQ(pay.value("parentWidget").toLongLong(),
                      qint64(reinterpret_cast<quintptr>(QApplication::activeWindow())));
        } else {
            EXPECT_TRUE(accounts().upgradeRequests().isEmpty());
        }
        if (c.innerLink) {
            ASSERT_EQ(qelmin().clickedInfos().size(), 1);
            const QJsonObject click = qelmin().clickedInfos().at(0);
            // The privilege dialog sends an empty text, and a missing member also reads as an
            // empty string, so presence is checked on its own.
            EXPECT_TRUE(click.contains("button_text"));
            EXPECT_EQ(click.value("button_text").toString(), c.buttonText);
            EXPECT_EQ(click.value("jump_type").toString(), "innerurl");
            const QJsonObject inner = click.value("innerurl").toObject();
            EXPECT_EQ(inner.value("link").toString(), c.innerLink);
            EXPECT_EQ(inner.value("height").toInt(), 480);
            EXPECT_EQ(inner.value("width").toInt(), 640);
        } else {
            EXPECT_TRUE(qelmin().clickedInfos().isEmpty());
        }
    }
}

TEST_F(EnergyDialogTest, NoConfigurationOrNoUsableUrlIsReportedAndOpensNothing)
{
    // The rows carry a full configuration, not just a button, because the first two need one
    // without any content. In the privilege rows the valid "value_btn_url" is a decoy: that dialog
    // reads "url" and must not fall back to the consume button's address.
    struct Case
    {
        const char* name;
        const char* type;
        QJsonObject config;
    } cases[] = {
        {"pay without configuration", "payDlg", QJsonObject()},
        {"consume without configuration", "consumeDlg", QJsonObject()},
        {"privilege without url", "privilegeDlg", withButton(QJsonObject{{"click_control", 3},
                                                                         {"value_btn_url", "https://x.example.test"}})},
        {"consume without url", "consumeDlg", withButton(QJsonObject{{"value_btn_ctl", 1}})},
        // Addresses that are not web pages are never opened.
        {"consume, script url", "consumeDlg",
         withButton(QJsonObject{{"value_btn_ctl", 3}, {"value_btn_url", "javascript:alert(1)"}})},
        {"consume, file url in a frame", "consumeDlg",
         withButton(QJsonObject{{"value_btn_ctl", 2}, {"value_btn_url", "file:///etc/passwd"}})},
        {"privilege, framed link that is no web page", "privilegeDlg",
         withButton(QJsonObject{{"click_control", 2}, {"url", "data:text/html,hi"},
                                {"value_btn_url", "https://ok.example.test"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty object is a configuration without content.
        fetch(c.config);
        accounts().clearRecords();
        qelmin().clearRecords();
        bool called = false;
        const CallbackArgs result = open(c.type, &called);
        // Failure is still answered. A page waiting for its callback would otherwise never learn
        // that the dialog did not open.
        ASSERT_TRUE(called);
        EXPECT_FALSE(result.success);
        // An absent configuration and an unusable address share this one message, so a page cannot
        // tell them apart by it.
        EXPECT_EQ(result.message, "qelmin config is empty");
        EXPECT_TRUE(result.data.isEmpty());
        EXPECT_TRUE(accounts().upgradeRequests().isEmpty());
        EXPECT_TRUE(qelmin().clickedInfos().isEmpty());
    }
}

TEST_F(EnergyDialogTest, AMissingHostServiceIsReportedNotAnOpenedDialog)
{
    // Control 1 leads to the account service and control 2 to the privilege resource. The row's
    // flag removes the one service its dialog depends on, and the message must name that service.
    const QJsonObject payButton{{"value_btn_ctl", 1}, {"value_btn_url", "https://x.example.test"}};
    const QJsonObject frameButton{{"value_btn_ctl", 2}, {"value_btn_url", "https://x.example.test/frame"}};
    const QJsonObject privilegeFrame{{"click_control", 2}, {"url", "https://x.example.test/frame"}};
    struct Case
    {
        const char* name;
        const char* type;
        QJsonObject button; // empty: the base configuration's
        bool withoutAccounts; // else without the privilege resource
        const char* message;
    } cases[] = {
        {"pay page", "payDlg", {}, true, "account service unavailable"},
        {"consume, pay page", "consumeDlg", payButton, true, "account service unavailable"},
        {"consume, framed page", "consumeDlg", frameButton, false, "privilege resource unavailable"},
        {"privilege, framed page", "privilegeDlg", privilegeFrame, false, "privilege resource unavailable"},
    };
    KCoreApplication* app = KCoreApplication::coreInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fetch(c.button.isEmpty() ? baseConfig() : withButton(c.button));
        accounts().clearRecords();
        qelmin().clearRecords();
        // The service is taken away after the fetch, because the fetch itself goes through the
        // privilege resource.
        if (c.withoutAccounts)
            app->setAccountSDK(nullptr);
        else
            app->setPrivilegeResource(nullptr);
        bool called = false;
        const CallbackArgs result = open(c.type, &called);
        // Both services go back before the first ASSERT. A failed ASSERT leaves the test body at
        // once, and later tests in the process would then run without the service.
        app->setAccountSDK(&accounts());
        app->setPrivilegeResource(&qelmin());
        ASSERT_TRUE(called);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(result.data.isEmpty());
        EXPECT_TRUE(accounts().upgradeRequests().isEmpty());
        EXPECT_TRUE(qelmin().clickedInfos().isEmpty());
    }
}

TEST_F(EnergyDialogTest, EachCallReplacesTheDialogCallback)
{
    fetch(baseConfig());
    // Unknown type: no answer, but the callback is taken over.
    bool called = true;
    // The flag starts as true, so reading false below proves that the helper ran and saw no call.
    open("otherDlg", &called, 5);
    EXPECT_FALSE(called);

    // A callback from an invalid context replaces the stored one, so nothing is called.
    testCore().calls.clear();
    // The call is made directly because the helper always uses the ordinary page context and
    // cannot pass an empty one.
    const CallResult r = call(energy(), "openCustomConfigDialog", {json({{"DlgType", "consumeDlg"}}), function(6)},
                              JSCallContext::empty());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(testCore().calls.empty());

    // The newest callback gets the answer.
    open("consumeDlg", &called, 7);
    EXPECT_TRUE(called);
    // One call in total means that callbacks 5 and 6 were dropped and not kept for a later answer.
    ASSERT_EQ(testCore().calls.size(), 1u);
    EXPECT_EQ(functionId(testCore().calls.back().function), 7);

    // Without the function-call service nothing is answered.
    testCore().offerFunctionCaller = false;
    open("payDlg", &called, 8);
    EXPECT_FALSE(called);
    testCore().offerFunctionCaller = true;
    // With no way to answer, the pay dialog must not reach the account service either. No earlier
    // step of this test asks for a pay page, so the list has to be empty as a whole.
    EXPECT_TRUE(accounts().upgradeRequests().isEmpty());
}

TEST_F(EnergyDialogTest, UsageDataInEveryMapWithThePluginVersion)
{
    orvlite::KRuntime::setAppName("zel");
    fetch(baseConfig());
    // 400 of 1000 used leaves 600, which is the "600" and "60%" expected in the usage data near
    // the end.
    setPoints(1000, 400);

    // The version, once read, is kept for the process: only the first run of this test in a
    // process sees it empty, a repeated run must see the one read before.
    static bool versionRead = false;
    const QString before = versionRead ? QStringLiteral("4.2.7") : QString();

    // No plug-in manager, then a manager without the plug-in: empty version.
    KCoreApplication* app = KCoreApplication::coreInstance();
    KPluginManager* previous = app->getPluginMgr();
    app->setPluginMgr(nullptr);
    // Reads the version by way of a state request. The usage data is part of that answer only
    // while the widget is shown, which the configuration and points above provide.
    auto versionInState = [this]() {
        return askState().data.value("collectInfo").toMap().value("plugin_version ");
    };
    QVariant version = versionInState();
    // The key has to be present even when no version is known; an empty text alone would not show
    // that, since a missing key also turns into an empty string.
    EXPECT_TRUE(version.isValid());
    EXPECT_EQ(version.toString(), before);

    KPluginManager manager;
    app->setPluginMgr(&manager);
    EXPECT_EQ(open("consumeDlg").data.value("collectInfo").toMap().value("plugin_version ").toString(), before);
    bool dispatched = false;
    // The account event is the third way usage data leaves the module, after the state answer and
    // the dialog callback.
    const QVariantMap fromEvent = notify(&dispatched).data.value("collectInfo").toMap();
    ASSERT_TRUE(dispatched);
    EXPECT_TRUE(fromEvent.contains("plugin_version "));

    // Once the plug-in is there its version is read and kept.
    manager.addPlugin("tulvane")->setProp("version", "4.2.7");
    EXPECT_EQ(versionInState().toString(), "4.2.7");
    // Set once the version has been seen, so that a repeated run in this process expects "4.2.7"
    // from the start.
    versionRead = true;
    const QVariantMap info = open("consumeDlg").data.value("collectInfo").toMap();
    EXPECT_EQ(info.value("plugin_version ").toString(), "4.2.7");
    EXPECT_EQ(info.value("comp").toString(), "zel");
    EXPECT_EQ(info.value("ai_type").toString(), "AI_assistant");
    EXPECT_EQ(info.value("page_name").toString(), "ai_energy");
    EXPECT_EQ(info.value("page_type").toString(), "bubble");
    EXPECT_EQ(info.value("open_position").toString(), "task_pane");
    EXPECT_EQ(info.value("energy_value").toString(), "600");
    EXPECT_EQ(info.value("energy_value_count").toString(), "1000");
    EXPECT_EQ(info.value("energy_value_percent").toString(), "60%");
    EXPECT_EQ(info.value("framework").toString(), "12.1.0");
    EXPECT_FALSE(info.contains("plugin_version")); // the key keeps its trailing blank

    // The local manager has to leave the application before it is destroyed at the end of the
    // test. The version must outlive the manager it was read from.
    app->setPluginMgr(previous);
    EXPECT_EQ(versionInState().toString(), "4.2.7");
}
