/*
 * Fixture and helpers for tests that drive a chat session through its JavaScript-facing object.
 * SetUp makes a copilot and gets its session; a test then scripts the service's answers with
 * script, calls establish or another member, and checks the recorded requests, host calls or log
 * lines. The service is one shared instance, so its scenario is reset both before and after each
 * test.
 */
#pragma once

// The copilot client library's control side for chat session tests.

#include <QJsonObject>

#include <sornavel/sornavelcontrol.h>

#include "chatsession/kchatsessionhandle.h"
#include "copilot/viraduzuhandle.h"
#include "copilotfixture.h"

namespace chattest {

inline sornavel::Service& service()
{
    return sornavel::Service::instance();
}

// A request parameter that travels as a JSON object, as a map.
inline QVariantMap objectParam(const QVariant& value)
{
    // The exact type is checked so that only a value holding a QJsonObject takes this path; others
    // go through toMap, which gives an empty map for what is no map.
    if (value.canConvert<QJsonObject>() && value.userType() == qMetaTypeId<QJsonObject>())
        return value.value<QJsonObject>().toVariantMap();
    return value.toMap();
}

inline QList<sornavel::ReceivedRequest> requests(const char* method)
{
    return service().requests(QLatin1String(method));
}

// A copilot with its chat session object, and the library's scripted answers reset.
class ChatSessionTest : public copilottest::CopilotTest
{
protected:
    void SetUp() override
    {
        copilottest::CopilotTest::SetUp();
        // The service is reset before the copilot is made, so creation runs without an earlier
        // test's script. The recorded host calls are cleared last, leaving out those made by
        // creation and getChatSession.
        service().resetScenario();
        service().clearRequests();
        copilot = createCopilot({});
        copilotId = idOf(copilot);
        testkit::CallResult created = testkit::call(copilot, QStringLiteral("getChatSession"));
        ASSERT_EQ(created.status, 0);
        session = hold(created.result);
        ASSERT_NE(session, nullptr);
        manager.clearCalls();
        core().calls.clear();
    }

    void TearDown() override
    {
        copilottest::CopilotTest::TearDown();
        service().resetScenario();
    }

    void script(const QJsonObject& methods)
    {
        QString error;
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
        // script unless it checks for the failure itself.
        ASSERT_TRUE(service().loadScenario(QJsonObject{{QStringLiteral("methods"), methods}}, &error))
            << error.toStdString();
    }

    testkit::CallResult establish(const QVariantMap& platformInfo = {{QStringLiteral("os"), QStringLiteral("linux")}})
    {
        return testkit::call(session, QStringLiteral("establishChatSession"),
                             {testkit::json({{QStringLiteral("platform_info"), platformInfo}})});
    }

    KChatSessionHandle* chatHandle() const { return handleOf(copilot)->chatSessionHandle().data(); }
    QString prefix() const
    {
        // With copilot id "c1" and session key "k1" this gives "copilot_id: c1, chat_session_key:
        // k1". The key is read afresh on each call, and the copilot must still have its chat
        // session handle.
        return QStringLiteral("copilot_id: %1, chat_session_key: %2").arg(copilotId, chatHandle()->chatSessionKey());
    }

    std::vector<RecordedCall> callsTo(int functionId) const { return copilottest::callsTo(::testCore(), functionId); }
    bool waitForCalls(int functionId, size_t count)
    {
        // Counts anew on each poll and accepts more calls than asked for, so a test that needs an
        // exact number must compare callsTo itself.
        return testkit::waitFor([&] { return callsTo(functionId).size() >= count; });
    }
    bool waitForLog(const testkit::LogCapture& log, const QString& fragment)
    {
        return testkit::waitFor([&] { return log.contains(fragment); });
    }

    IJSExtentionObject* copilot = nullptr;
    IJSExtentionObject* session = nullptr;
    QString copilotId;
};

} // namespace chattest
