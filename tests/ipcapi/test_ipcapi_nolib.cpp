// The IPC client families in a process whose add-on folder has no copilot client
// library: every request fails with "taskId is empty", nothing is kept, no callback runs.

#include <QTemporaryDir>

#include <hostapp/klibraries.h>

#include "ipctestkit.h"

using namespace testkit;
using namespace ipctest;

namespace {

// Points the add-on root at an empty temporary folder for the whole suite. The root belongs to the
// KLibraries singleton and so outlasts a single test; it is set before the first test and reset
// after the last.
class IpcNoLibraryTest : public ModuleTest
{
protected:
    static void SetUpTestSuite()
    {
        s_emptyInstallation = new QTemporaryDir;
        KLibraries::getInstance()->setAddonRoot(s_emptyInstallation->path());
    }
    static void TearDownTestSuite()
    {
        // The root is reset before the folder is deleted, so it does not name a folder that is
        // gone.
        KLibraries::getInstance()->setAddonRoot(QString());
        delete s_emptyInstallation;
        s_emptyInstallation = nullptr;
    }

    // The action is there for the generic calls, which take their method from it. That way one
    // request fits named and generic calls alike.
    static KJSVariant request(const QVariantMap& data = {{QStringLiteral("q"), 1}})
    {
        return json({{QStringLiteral("data"), data},
                     {QStringLiteral("action"), QStringLiteral("any_method")},
                     {QStringLiteral("source"), QStringLiteral("test")}});
    }
    // The CopilotIpcClient family takes its data as text, the other families as an object.
    static KJSVariant textRequest()
    {
        return json({{QStringLiteral("data"), QStringLiteral("{\"q\":1}")},
                     {QStringLiteral("action"), QStringLiteral("any_method")}});
    }

    static QTemporaryDir* s_emptyInstallation;
};

QTemporaryDir* IpcNoLibraryTest::s_emptyInstallation = nullptr;

const QString kSessionLine = QStringLiteral("DErazeviVerezoProxyPrivate::asyncCall copilotchannel nullptr");
const QString kRequestLine = QStringLiteral("DErazeviVerezoRequestProxyPrivate::asyncCall copilotchannel nullptr");

} // namespace

TEST_F(IpcNoLibraryTest, EveryRequestFailsWithAnEmptyTaskIdAndTheProxyLogLine)
{
    struct Family
    {
        const char* name;
        IJSExtentionObject* object;
        std::vector<Method> methods;
        bool textData;
        QString proxyLine; // empty: the proxy stays silent
    };
    IJSExtentionObject* session = newSession();
    ASSERT_NE(session, nullptr);
    std::vector<Method> clientAll = clientMethods();
    // The generic calls have no fixed IPC method. The second name can stay empty because this test
    // reads only js.
    clientAll.push_back({"ipcAsyncCall", ""});
    clientAll.push_back({"copilotIpcAsyncCall", ""});
    std::vector<Method> sessionAll = sessionMethods();
    sessionAll.push_back({"ipcAsyncCall", ""});
    sessionAll.push_back({"copilotIpcAsyncCall", ""});
    // Request has two rows because its generic calls go out through the session proxy and log that
    // proxy's line, while its named methods log kRequestLine.
    const std::vector<Family> families = {
        {"CopilotIpcClient", ipcClient(), clientAll, true, kSessionLine},
        {"Request", requestObject(), requestMethods(), false, kRequestLine},
        {"Request generic", requestObject(), {{"ipcAsyncCall", ""}, {"copilotIpcAsyncCall", ""}}, false, kSessionLine},
        {"Session", session, sessionAll, false, kSessionLine},
        {"InstructionCenter", instructionCenter(), instructionMethods(), false, QString()},
    };
    for (const Family& family : families) {
        for (const Method& method : family.methods) {
            const std::string where = std::string(family.name) + "." + method.js;
            // A new capture for each method, so that the counts and lists below cover this one
            // call.
            LogCapture log;
            const CallResult r = call(family.object, QLatin1String(method.js),
                                      {family.textData ? textRequest() : request(), function(1)});
            expectFailure(r, QStringLiteral("taskId is empty"), where);
            EXPECT_TRUE(log.contains(QStringLiteral("info: taskId: "))) << where;
            if (family.proxyLine.isEmpty()) {
                EXPECT_EQ(log.count(QStringLiteral("copilotchannel nullptr")), 0) << where;
            } else {
                // The name selects lines by their source and not by their text: kRequestLine does
                // not contain it and is still expected here.
                EXPECT_EQ(log.lines(QStringLiteral("DErazeviVerezoProxyPrivate")), QStringList{family.proxyLine})
                    << where;
            }
        }
    }
    // A callback still waiting in the event queue would show up only after the queue has run.
    drainEvents();
    EXPECT_TRUE(core().calls.empty());
}

TEST_F(IpcNoLibraryTest, ConfigurationQueriesFailAndTheSessionIdIsEmpty)
{
    LogCapture log;
    // No service is not an empty configuration.
    const QString noLibrary = QStringLiteral("copilot client library is not available");
    expectFailure(call(requestObject(), QStringLiteral("getCopilotCommonConfig")), noLibrary, "common");
    expectFailure(call(requestObject(), QStringLiteral("getCopilotSceneConfig"),
                       {json({{QStringLiteral("copilotSceneSign"), QStringLiteral("s")}})}),
                  noLibrary, "scene");
    EXPECT_FALSE(log.contains(QStringLiteral("copilotCommonConfig: ")));
    EXPECT_FALSE(log.contains(QStringLiteral("copilotCommonCfg: ")));

    // Unlike the queries above, asking for the session id does not fail without the library: the
    // status is 0 and the id is empty.
    const CallResult id = call(newSession(), QStringLiteral("getChatSessionId"));
    EXPECT_EQ(id.status, 0);
    EXPECT_EQ(id.map().value(QStringLiteral("data")).toMap(),
              (QVariantMap{{QStringLiteral("chat_sess_id"), QString()}}));

    // The list is exact and in call order, one line for each of the three calls. The empty id is
    // therefore not silent either.
    EXPECT_EQ(log.lines(QStringLiteral("DErazeviVerezoProxyPrivate")),
              (QStringList{QStringLiteral("DErazeviVerezoRequestProxyPrivate::getCopilotCommonConfig copilotchannel nullptr"),
                           QStringLiteral("DErazeviVerezoRequestProxyPrivate::getCopilotSceneConfig copilotchannel nullptr"),
                           QStringLiteral("DErazeviVerezoProxyPrivate::getChatSessionId copilotchannel nullptr")}));
}
