// Protocol in a process where the entry plug-in is loaded, and its object registered,
// before the first page call.

#include <hostapp/klibraries.h>
#include <hostapp/kpluginmanager.h>

#include "mardenvoxcontrol.h"
#include "protocoltestkit.h"

using namespace testkit;

namespace {

// Loads the plug-in first and makes page calls second, so that the protocol object finds an
// instance object already registered. Calls go through the test kit, and the callbacks they cause
// are read from the recording core after the event loop has run. The base fixture's tear-down then
// clears those records for the next test.
class ProtocolAtOnceTest : public ModuleTest
{
protected:
    // Answers false both when there is no library object and when the load itself fails, so one
    // assertion covers either case.
    static bool loadPlugin()
    {
        KLibraries* libraries = KLibraries::getInstance();
        return libraries && libraries->loadPluginByDllName(QStringLiteral("mardenvox"), QStringLiteral("mardenvox"),
                                                           QStringLiteral("./addons/mardenvox"));
    }
};

TEST_F(ProtocolAtOnceTest, PreloadedPluginIsUsedAtOnceAndInitRunsOnce)
{
    ASSERT_TRUE(loadPlugin());
    ASSERT_NE(KPluginManager::getInstance()->getPluginInstanceObject(QStringLiteral("mardenvox")), nullptr);

    // The capture starts after the load, so it holds just what the page calls make the module log.
    LogCapture log;
    IJSExtentionObject* protocol = protocoltest::protocolObject();
    const CallResult first = call(protocol, QStringLiteral("isUserCertification"), {function(1)});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.map(), (QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("message"), QString()},
                                        {QStringLiteral("data"), true}}));
    EXPECT_EQ(call(protocol, QStringLiteral("isAcceptedProtocol"),
                   {json({{QStringLiteral("protocolName"), QStringLiteral("privacy")}}), function(2)})
                  .status,
              0);

    // init runs once per process: a repeated run of this test must not see it again.
    static int runs = 0;
    // The static counter outlives the fixture object. The first pass sees 0 and expects the one
    // init line; a repeat sees 1 or more and expects an empty list.
    const QStringList initLines = runs++ == 0
                                      ? QStringList{QStringLiteral("KCertificationHandle::init mardenvox has loaded")}
                                      : QStringList();
    EXPECT_EQ(log.lines(QStringLiteral("DErazeviVerezoModule")), initLines);
    EXPECT_FALSE(log.contains(QStringLiteral("load fail")));
    EXPECT_TRUE(log.lines(QStringLiteral("tessivane")).isEmpty());

    // Callbacks are counted after the queued events have run. The ids 1 and 2 then tie each answer
    // to the function that was passed with its call.
    drainEvents();
    ASSERT_EQ(core().calls.size(), 2u);
    EXPECT_EQ(functionId(core().calls[0].function), 1);
    EXPECT_EQ(protocoltest::answerOf(core().calls[0]),
              (QVariantMap{{QStringLiteral("isCertification"), true}, {QStringLiteral("result"), true}}));
    EXPECT_EQ(functionId(core().calls[1].function), 2);
    EXPECT_EQ(protocoltest::answerOf(core().calls[1]),
              (QVariantMap{{QStringLiteral("isAccepted"), true}, {QStringLiteral("result"), true}}));
}

TEST_F(ProtocolAtOnceTest, AReplacedInstanceObjectIsFoundAgain)
{
    ASSERT_TRUE(loadPlugin());
    ASSERT_TRUE(mardenvox::attach());
    IJSExtentionObject* protocol = protocoltest::protocolObject();
    ASSERT_EQ(call(protocol, QStringLiteral("isUserCertification"), {function(3)}).status, 0);
    // Lets the callback for function 3 arrive now, so that it cannot turn up among the records of
    // the later call.
    drainEvents();

    // Released: the gone object is no longer asked.
    mardenvox::releaseInstance();
    EXPECT_EQ(call(protocol, QStringLiteral("isUserCertification"), {function(4)}).status, 1);

    // A new object under the plug-in's name answers from now on.
    ASSERT_TRUE(mardenvox::registerInstance());
    // Drops the callbacks recorded so far, so the size check below counts function 5 alone.
    core().calls.clear();
    const CallResult again = call(protocol, QStringLiteral("isUserCertification"), {function(5)});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.map(), (QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("message"), QString()},
                                        {QStringLiteral("data"), true}}));
    EXPECT_EQ(mardenvox::questions().size(), 1);
    drainEvents();
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_EQ(functionId(core().calls[0].function), 5);
}

} // namespace
