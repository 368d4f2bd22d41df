// Loading the copilot client library: real, missing and broken installations.

#include <gtest/gtest.h>

#include "client/derazeviverezomodule.h"
#include "client/derazeviverezoproxy.h"
#include "client/derazeviverezosessionproxy.h"
#include "client/derazeviverezorequestproxy.h"
#include "client/viraduzuinstructioncenterproxy.h"
#include "client/viraduzumsghistoryproxy.h"
#include "clienttestkit.h"

using namespace clienttest;

namespace {

// The complete log line, since the tests compare it whole as well as count it.
const QString kLoadFail = QStringLiteral("function: DErazeviVerezoModule::init, info: load fail");

class ModuleLoading : public ClientTest
{
};

TEST_F(ModuleLoading, RealLibraryYieldsEveryChannelKindAndTakesThemBack)
{
    // The service is shared by the whole process, so the tests compare against a starting count
    // instead of assuming zero.
    const int before = service().liveChannels();
    DErazeviVerezoModule module;
    ASSERT_TRUE(module.init());
    ICopilotSessionChannel* session = module.createSessionChannel();
    ICopilotRequestChannel* request = module.createRequestChannel();
    ICopilotChannel* history = module.createMsgHistoryChannel();
    ICopilotChannel* instructions = module.createInstructionCenterChannel();
    ASSERT_TRUE(session && request && history && instructions);
    EXPECT_EQ(service().liveChannels(), before + 4);

    // The casts give the list one element type, which the loop needs to deduce it; session and
    // request are pointers to derived interfaces.
    for (ICopilotChannel* channel : {static_cast<ICopilotChannel*>(session), static_cast<ICopilotChannel*>(request),
                                     history, instructions})
        module.destroyChannel(channel);
    EXPECT_EQ(service().liveChannels(), before);
}

TEST_F(ModuleLoading, MissingLibraryLogsLoadFailOnceAndIsNeverRetried)
{
    testkit::LogCapture log;
    useInstallation(Install::Missing);
    DErazeviVerezoModule module;
    EXPECT_FALSE(module.init());
    // Comparing the whole list checks two things at once: the failure was logged once, and the
    // module logged nothing else.
    EXPECT_EQ(log.lines(QStringLiteral("DErazeviVerezoModule")), QStringList{kLoadFail});

    // Even with the library back in place the same module neither loads nor logs again.
    useInstallation(Install::Real);
    // The failed attempt is remembered in the module object, so switching the tree back does not
    // help it. The create calls below return null for the same reason, and the count of 1 shows
    // that none of them tried again.
    EXPECT_FALSE(module.init());
    EXPECT_EQ(module.createSessionChannel(), nullptr);
    EXPECT_EQ(module.createRequestChannel(), nullptr);
    EXPECT_EQ(log.count(kLoadFail), 1);

    // A new object makes its own first attempt, which shows that the failure is kept per module
    // and not for the whole process.
    DErazeviVerezoModule fresh;
    EXPECT_TRUE(fresh.init());
}

TEST_F(ModuleLoading, LibraryWithoutDestroyerLeavesTheModuleUnloaded)
{
    testkit::LogCapture log;
    useInstallation(Install::NoDestroy);
    const int before = service().liveChannels();
    DErazeviVerezoModule module;
    // This tree's library does load and has a session factory, but a channel made by it could not
    // be given back. The module therefore refuses the library as a whole, and all four create
    // calls return null.
    EXPECT_FALSE(module.init());
    EXPECT_EQ(module.createSessionChannel(), nullptr);
    EXPECT_EQ(module.createRequestChannel(), nullptr);
    EXPECT_EQ(module.createMsgHistoryChannel(), nullptr);
    EXPECT_EQ(module.createInstructionCenterChannel(), nullptr);
    EXPECT_EQ(service().liveChannels(), before) << "no factory of the library may have run";

    // destroyChannel does nothing: a channel of the real library stays alive.
    useInstallation(Install::Real);
    DErazeviVerezoModule real;
    // No init() call is needed first: creating a channel loads the library on demand.
    ICopilotSessionChannel* channel = real.createSessionChannel();
    ASSERT_NE(channel, nullptr);
    // Goes to the module that failed to load and so has no destroyer to call. The count stays at
    // before + 1 until the module that made the channel takes it back.
    module.destroyChannel(channel);
    EXPECT_EQ(service().liveChannels(), before + 1);
    real.destroyChannel(channel);
    EXPECT_EQ(service().liveChannels(), before);
    // A missing export is not logged.
    EXPECT_TRUE(log.lines(QStringLiteral("DErazeviVerezoModule")).isEmpty());
}

TEST_F(ModuleLoading, LibraryWithoutInstructionCenterStillYieldsTheOtherChannels)
{
    useInstallation(Install::NoInstructionCenter);
    DErazeviVerezoModule module;
    ASSERT_TRUE(module.init());
    // Asked twice, so that a second request after the failed one is covered too; it must neither
    // crash nor produce a channel.
    EXPECT_EQ(module.createInstructionCenterChannel(), nullptr);
    EXPECT_EQ(module.createInstructionCenterChannel(), nullptr);
    ICopilotSessionChannel* session = module.createSessionChannel();
    ICopilotChannel* history = module.createMsgHistoryChannel();
    EXPECT_NE(session, nullptr);
    EXPECT_NE(history, nullptr);
    // Channels are returned by hand, because a module hands out plain pointers and the count of
    // live channels would otherwise stay raised for later tests.
    module.destroyChannel(session);
    module.destroyChannel(history);
}

// Every proxy kind against a missing library: empty task id, the failure logged per request
// by the private parts only, and the library not looked for again by the same proxy.
TEST_F(ModuleLoading, ProxiesWithoutLibraryAnswerEmptyTaskIds)
{
    testkit::LogCapture log;
    useInstallation(Install::Missing);
    // Declared ahead of both blocks, so the sink outlives the proxies that are given its address.
    AnswerSink sink;
    const QString proxyLine = QStringLiteral("DErazeviVerezoProxyPrivate::asyncCall copilotchannel nullptr");
    const QString requestLine = QStringLiteral("DErazeviVerezoRequestProxyPrivate::asyncCall copilotchannel nullptr");
    {
        DErazeviVerezoProxy proxy;
        EXPECT_TRUE(proxy.getGuideContent("d", &sink, kSlot, "s", QJsonValue()).isEmpty());
        EXPECT_TRUE(proxy.commitTask("d", &sink, kSlot, "s", QJsonValue()).isEmpty());
        // Two calls on one proxy give two lines: the missing channel is reported per request,
        // while the load failure behind it is logged once per proxy.
        EXPECT_EQ(log.lines(QStringLiteral("DErazeviVerezoProxyPrivate")), QStringList({proxyLine, proxyLine}));

        DErazeviVerezoRequestProxy request;
        EXPECT_TRUE(request.getPresetList("d", &sink, kSlot, "s", QJsonObject()).isEmpty());
        EXPECT_TRUE(request.getCopilotCommonConfig().isEmpty());
        EXPECT_TRUE(request.getCopilotSceneConfig({{"scene", "x"}}).isEmpty());
        // The three calls log under three different function names, so each line is expected once;
        // the two configuration queries do not go through asyncCall.
        EXPECT_EQ(log.count(requestLine), 1);
        EXPECT_EQ(log.count(QStringLiteral("DErazeviVerezoRequestProxyPrivate::getCopilotCommonConfig copilotchannel nullptr")), 1);
        EXPECT_EQ(log.count(QStringLiteral("DErazeviVerezoRequestProxyPrivate::getCopilotSceneConfig copilotchannel nullptr")), 1);

        VIraduzuInstructionCenterProxy instructions;
        QJsonObject ext{{"k", "v"}};
        EXPECT_TRUE(instructions.instructionList(QJsonObject(), &sink, kSlot, "s", ext).isEmpty());
        // A request that does go out gets its api_header completed in this same object, so an
        // unchanged ext shows that the proxy gave up before that step.
        EXPECT_EQ(ext, QJsonObject({{"k", "v"}})) << "nothing is completed for a request that does not go out";

        VIraduzuMsgHistoryProxy history;
        EXPECT_TRUE(history.createMsgHistory(QJsonObject(), &sink, kSlot, "s", QJsonObject()).isEmpty());

        // Two proxy requests, one request-proxy request, and one attempt per other proxy.
        EXPECT_EQ(log.count(kLoadFail), 4);
        EXPECT_EQ(log.lines(QStringLiteral("DErazeviVerezoProxyPrivate")).size(), 5)
            << "the instruction-center and message-history proxies fail silently";
    }
    // A "get_chat_session" that did not go out opened nothing: the destruction sends no close.
    {
        // Kept in its own block so that the destructor runs before the log is counted below.
        DErazeviVerezoSessionProxy session(nullptr, QStringLiteral("s"));
        EXPECT_TRUE(session.chatMsgComment(QJsonObject(), &sink, kSlot, "s", QJsonObject()).isEmpty());
        EXPECT_TRUE(session.getChatSession(QJsonObject(), &sink, kSlot, "s", QJsonObject()).isEmpty());
        // isClosed() must still be true here, as the destructor decides by that state whether to
        // send a close.
        EXPECT_TRUE(session.isClosed());
        EXPECT_TRUE(session.getChatSessionId().isEmpty());
        EXPECT_EQ(log.count(QStringLiteral("DErazeviVerezoProxyPrivate::getChatSessionId copilotchannel nullptr")), 1);
    }
    // Two lines come from the first proxy and two from the session proxy's chatMsgComment and
    // getChatSession. A close attempted by the destructor would have made it five.
    EXPECT_EQ(log.count(proxyLine), 4);
    // Queued deliveries run first; otherwise an answer still waiting in the event loop would go
    // unnoticed by the next check.
    testkit::drainEvents();
    EXPECT_TRUE(sink.answers().isEmpty());
    EXPECT_TRUE(service().requests().isEmpty());
}

TEST_F(ModuleLoading, ProxyKeepsItsMissingChannelAfterTheLibraryReturns)
{
    useInstallation(Install::Missing);
    AnswerSink sink;
    DErazeviVerezoProxy proxy;
    EXPECT_TRUE(proxy.getGuideContent("d", &sink, kSlot, "s", QJsonValue()).isEmpty());
    useInstallation(Install::Real);
    // The first call settled the channel as missing for this proxy, so the real tree makes no
    // difference to it. Only a proxy whose first request comes after the switch gets a channel.
    EXPECT_TRUE(proxy.getGuideContent("d", &sink, kSlot, "s", QJsonValue()).isEmpty());
    DErazeviVerezoProxy fresh;
    EXPECT_FALSE(fresh.getGuideContent("d", &sink, kSlot, "s", QJsonValue()).isEmpty());
}

TEST_F(ModuleLoading, InstructionCenterProxyWithoutItsExportFailsSilently)
{
    testkit::LogCapture log;
    useInstallation(Install::NoInstructionCenter);
    AnswerSink sink;
    VIraduzuInstructionCenterProxy instructions;
    QJsonObject ext;
    // The library itself loads here; just the factory for this channel kind is absent, so the
    // request fails without a task id and ext is left alone.
    EXPECT_TRUE(instructions.instructionCreate(QJsonObject(), &sink, kSlot, "s", ext).isEmpty());
    EXPECT_TRUE(ext.isEmpty());
    // The session channel of the same installation works.
    DErazeviVerezoProxy proxy;
    const QString taskId = proxy.getGuideContent("d", &sink, kSlot, "s", QJsonValue());
    EXPECT_FALSE(taskId.isEmpty());
    EXPECT_TRUE(sink.waitFinished(taskId));
    // Both filters must come back empty although the instruction-center request failed, which is
    // what makes that failure silent.
    EXPECT_TRUE(log.lines(QStringLiteral("DErazeviVerezoProxyPrivate")).isEmpty());
    EXPECT_TRUE(log.lines(QStringLiteral("DErazeviVerezoModule")).isEmpty());
}

} // namespace
