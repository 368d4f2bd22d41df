/*
 * Gives the energy tests a fake account SDK and a fake privilege resource, a throwaway settings
 * store and helpers that drive the AiEnergy object. The two fakes live for the whole test run,
 * while their contents and the store are set up anew for each test. The helpers share one pattern:
 * clear the records, trigger something, let the event loop run, then decode what was recorded.
 * Because they clear the records themselves, a test must read earlier calls before using the next
 * helper.
 */
#include "energyfixture.h"

#include <QJsonArray>

#include <hostapp/kcoreapplication.h>
#include <orvlite/kruntime.h>

using namespace testkit;

namespace energytest {

namespace {

// Created and deleted by EnergyEnvironment. accounts() and qelmin() dereference these pointers
// unchecked, so they may be used only between its SetUp and TearDown.
KAccountSdkProxy* g_accounts = nullptr;
KPrivilegeResource* g_qelmin = nullptr;

class EnergyEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_accounts = new KAccountSdkProxy;
        g_qelmin = new KPrivilegeResource;
        KCoreApplication::coreInstance()->setAccountSDK(g_accounts);
        KCoreApplication::coreInstance()->setPrivilegeResource(g_qelmin);
    }
    void TearDown() override
    {
        // The application lets go of both objects before they are deleted, so it is not left with
        // dangling pointers.
        KCoreApplication::coreInstance()->setAccountSDK(nullptr);
        KCoreApplication::coreInstance()->setPrivilegeResource(nullptr);
        delete g_accounts;
        delete g_qelmin;
        g_accounts = nullptr;
        g_qelmin = nullptr;
    }
};

// The variable exists for its initializer, which registers the environment before main runs.
// GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new EnergyEnvironment);

// callbackArgs decodes a recorded call, so bare event arguments are wrapped in one to share the
// same decoding.
CallbackArgs argsOf(const KJSVariantList& arguments)
{
    RecordedCall call;
    call.arguments = arguments;
    return callbackArgs(call);
}

} // namespace

KAccountSdkProxy& accounts()
{
    return *g_accounts;
}

KPrivilegeResource& qelmin()
{
    return *g_qelmin;
}

// A complete configuration that tests vary through withMember. The limits are linked: nervous
// (0.3) and shortage (0.1) equal the thresholds of value2 and value3, and value1 lies above both
// at 0.5.
QJsonObject baseConfig()
{
    const QJsonObject level1{{"threshold_value", 0.5}, {"value_text", "Half of your energy is used"}};
    const QJsonObject level2{{"threshold_value", 0.3}, {"value_text", "Energy is running low"}};
    const QJsonObject level3{{"threshold_value", 0.1}, {"value_text", "Energy is nearly gone"}};
    const QJsonObject button{{"value_btn_ctl", 3},
                             {"value_btn_text", "Get more"},
                             {"value_btn_url", "https://pay.example.test/more"}};
    return QJsonObject{
        {"state_space", QJsonObject{{"nervous", 0.3}, {"shortage", 0.1}}},
        {"click", QJsonObject{{"click_kind", "icon"}}},
        {"hover_tips", QJsonObject{{"tips_show_control", 1},
                                   {"tips_text", "Left: "},
                                   {"btn_text", "Buy"},
                                   {"value0_text", "Energy used up"},
                                   {"sku_key", "sku7"},
                                   {"payconfig", "pc9"},
                                   {"csource", "energy_hover"}}},
        {"consume_tips", QJsonObject{{"consume_tips_show", 1},
                                     {"value1", level1},
                                     {"value2", level2},
                                     {"value3", level3},
                                     {"value_btn", button}}},
        {"show_position", QJsonObject{{"task_pane", 1}, {"off_pane", 0}}},
    };
}

// Changes one member and keeps its neighbours: setting task_pane in show_position leaves off_pane
// as it was. toObject() returns a copy, so the section has to be inserted back. A section that
// does not exist yet is created, and the caller's own object stays unchanged.
QJsonObject withMember(QJsonObject config, const QString& section, const QString& member, const QJsonValue& value)
{
    QJsonObject part = config.value(section).toObject();
    part.insert(member, value);
    config.insert(section, part);
    return config;
}

KPrivilegeInfo privilege(const QString& id, qint64 total, qint64 consumed, qint64 expirySecs)
{
    KPrivilegeInfo info;
    info.id = id;
    info.total = total;
    info.consumed = consumed;
    info.expiry = QDateTime::fromSecsSinceEpoch(expirySecs);
    return info;
}

void EnergyTest::SetUp()
{
    // A new directory for each test, so no stored value carries over from one test to the next.
    m_storeDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_storeDir->isValid());
    m_storeFile = m_storeDir->filePath(QStringLiteral("store.ini"));
    orvlite::KRuntime::setConfigFile(m_storeFile);
    orvlite::KRuntime::setAppName(QStringLiteral("writer"));
    orvlite::KRuntime::setVersion(QStringLiteral("12.1.0"));
    // The user id is also part of the key that marker() and setMarker() build, so the two have to
    // change together.
    accounts().loadScenario(QJsonObject{{"signed_in", true}, {"user_id", "u-100"}, {"privilege_service", true},
                                        {"privileges", QJsonObject()}});
    accounts().clearRecords();
    qelmin().setStatus(QelminSuccess);
    qelmin().clearRecords();
    // Installed again for each test, so a test that removed or replaced either object does not
    // affect the next one.
    KCoreApplication::coreInstance()->setAccountSDK(&accounts());
    KCoreApplication::coreInstance()->setPrivilegeResource(&qelmin());
}

void EnergyTest::TearDown()
{
    ModuleTest::TearDown();
    // The store is detached from the file before the directory is removed, so the runtime does not
    // keep a path that no longer exists.
    orvlite::KRuntime::setConfigFile(QString());
    m_storeDir.reset();
}

IJSExtentionObject* EnergyTest::energy()
{
    return objectOf(get(rootObject(), QStringLiteral("AiEnergy")).result);
}

RecordingDispatcher& EnergyTest::dispatcher()
{
    // The cast is unchecked and relies on the test core handing out RecordingDispatcher objects.
    return *static_cast<RecordingDispatcher*>(core().getDispatcher(energy()->getClassId()));
}

// Makes config the sole configuration on offer and requests it for the given position. The answer
// arrives through callback 1 while events are drained, and exactly one call in total is expected.
CallbackArgs EnergyTest::fetch(const QJsonObject& config, const QString& position)
{
    qelmin().setConfigs({config});
    core().calls.clear();
    const CallResult r = call(energy(), QStringLiteral("getQelminConfig"),
                              {json({{"show_position", position}}), function(1)});
    EXPECT_EQ(r.status, 0);
    drainEvents();
    EXPECT_EQ(core().calls.size(), 1u);
    const CallbackArgs args = lastCallback();
    core().calls.clear();
    return args;
}

void EnergyTest::setPoints(qint64 total, qint64 consumed)
{
    // Existing privileges are removed first, so these points are the only ones the account has.
    accounts().account()->service()->clearPrivileges();
    accounts().account()->service()->setPrivilege(QStringLiteral("ai_points_cn"), privilege("pts-1", total, consumed));
}

CallbackArgs EnergyTest::askState(bool* called)
{
    core().calls.clear();
    const CallResult r = call(energy(), QStringLiteral("updatePrivilegeInfo"), {json({}), function(2)});
    EXPECT_EQ(r.status, 0);
    drainEvents();
    // A missing callback also yields default arguments, so called is what tells no answer from an
    // empty one.
    if (called)
        *called = !core().calls.empty();
    const CallbackArgs args = lastCallback();
    core().calls.clear();
    return args;
}

// Reports a privilege change and returns the arguments of the last event it caused. Nothing
// dispatched is a valid outcome, reported through dispatched and default arguments.
CallbackArgs EnergyTest::notify(bool* dispatched)
{
    RecordingDispatcher& events = dispatcher();
    events.events.clear();
    accounts().notifyPrivilegeChanged();
    drainEvents();
    if (dispatched)
        *dispatched = !events.events.empty();
    if (events.events.empty())
        return CallbackArgs();
    const RecordedEvent event = events.events.back();
    EXPECT_EQ(event.operation, QStringLiteral("dispatch"));
    EXPECT_EQ(event.name, QStringLiteral("notityShowConsumeTip"));
    EXPECT_FALSE(event.context.isValid());
    return argsOf(event.arguments);
}

QString EnergyTest::marker(const QString& name) const
{
    // The name is appended directly, so any separator has to be part of it.
    return orvlite::KRuntime::value(orvlite::KRuntime::pluginPerfix() + "brisomel/u-100" + name).toString();
}

void EnergyTest::setMarker(const QString& name, const QString& text) const
{
    // Uses the same key as marker(), so a test can plant a value before the code under test reads
    // it.
    orvlite::KRuntime::setValue(orvlite::KRuntime::pluginPerfix() + "brisomel/u-100" + name, text);
}

CallbackArgs EnergyTest::lastCallback() const
{
    // back() must not be called on an empty record, so no call gives default arguments and leaves
    // the judgement to the caller.
    if (testCore().calls.empty())
        return CallbackArgs();
    const RecordedCall& last = testCore().calls.back();
    EXPECT_EQ(functionId(last.function) >= 0, true);
    EXPECT_EQ(last.flag, 1);
    EXPECT_TRUE(last.context.isValid());
    return callbackArgs(last);
}

} // namespace energytest
