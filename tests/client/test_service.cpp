// How the copilot client library answers: off the UI thread, delivered on the receiver's
// thread, in order, never to a receiver that is gone; and its scripted scenarios.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include "client/derazeviverezosessionproxy.h"
#include "clienttestkit.h"

using namespace clienttest;

namespace {

// Each test sends requests through a channel of the library and reads the answers back from an
// AnswerSink, matched by the task id that asyncCall returned. The answers arrive as queued calls
// of a slot named by text, so a sink on the test's thread gets nothing until the test runs events,
// in waitFinished or drainEvents. Many tests rely on that gap to cancel, delete or count before
// anything is delivered. Scenarios loaded into the service replace the default echo for the
// methods they name, and must be loaded before the request is sent.
class ServiceAnswers : public ClientTest
{
protected:
    // A channel straight from the library, destroyed with the fixture.
    ICopilotSessionChannel* sessionChannel()
    {
        // Every call makes a new channel and overwrites m_channel without destroying the one
        // before. A test calls this once and keeps the pointer, or destroys the channel and resets
        // m_channel before it calls again.
        m_channel = service().createSessionChannel();
        return m_channel;
    }
    void TearDown() override
    {
        // The channel goes before the base class resets the service. m_channel is null here when
        // the test never asked for a channel or has already destroyed its own, and destroyChannel
        // accepts null.
        service().destroyChannel(m_channel);
        m_channel = nullptr;
        ClientTest::TearDown();
    }
    // Sends one request with fixed parameters, so that tests differ only in method, receiver and
    // slot. Returns the task id; the receiver may be null.
    static QString send(ICopilotChannel* channel, const QString& method, QObject* receiver,
                        const QString& slot = kSlot)
    {
        // QGenericArgument holds only a type name and a pointer, and arg dies when send returns.
        // The channel therefore has to take what it needs from arg during asyncCall, not later on
        // the worker.
        const mirelo::VIraduzuIpcArg arg{method, {{"data", "d"}, {"source", "s"}, {"ext", QVariant(QJsonObject())}}};
        return channel->asyncCall("copilotIpcCall", QGenericArgument("const mirelo::VIraduzuIpcArg&", &arg), receiver,
                                  slot);
    }

    // Not null only while there is a channel for TearDown to destroy. A test that destroys it
    // early must set it back to null, or TearDown would pass on a stale pointer.
    ICopilotSessionChannel* m_channel = nullptr;
};

// Runs both completion calls of the proxy against the default stream. SCOPED_TRACE names the
// method in a failure, since the two rounds share every check.
TEST_F(ServiceAnswers, StreamedAnswersArriveInOrderOnTheUiThread)
{
    for (const QString& method : {QStringLiteral("send_completion_msg"), QStringLiteral("send_completion_vy_msg")}) {
        SCOPED_TRACE(method.toStdString());
        AnswerSink sink;
        DErazeviVerezoSessionProxy proxy(nullptr, QStringLiteral("s"));
        const QString taskId = method == QLatin1String("send_completion_msg")
                                   ? proxy.sendCompletionMsg(QJsonObject(), &sink, kSlot, "s", {})
                                   : proxy.sendCompletionVyMsg(QJsonObject(), &sink, kSlot, "s", {});
        ASSERT_FALSE(taskId.isEmpty());
        // This cannot race with the worker: the sink lives on this thread, and no events have run
        // since the call.
        EXPECT_TRUE(sink.answers().isEmpty()) << "asyncCall answers the task id at once, never the result";
        ASSERT_TRUE(sink.waitFinished(taskId));

        const QList<Answer> answers = sink.answersFor(taskId);
        // With fewer than two parts, the checks on order and on the finished flag below would show
        // nothing about a stream.
        ASSERT_GE(answers.size(), 2);
        QString text;
        for (int i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].thread, QThread::currentThread());
            // The default of -1 makes a missing index fail for the first part too; with a default
            // of 0 it would pass as index 0.
            EXPECT_EQ(answers[i].data().value("index").toInt(-1), i);
            EXPECT_EQ(answers[i].finished(), i == answers.size() - 1);
            EXPECT_EQ(answers[i].data().value("method").toString(), method);
            text += answers[i].data().value("text").toString();
        }
        EXPECT_EQ(text, QStringLiteral("Hello, world."));
    }
}

TEST_F(ServiceAnswers, TheEchoIsQtsJsonTextOfTheRequest)
{
    // Parameters of every kind a module sends: texts, Qt's JSON values (as the proxies put
    // them), nested maps and lists, numbers, and a type only Qt's JSON knows (a date).
    const QJsonObject ext{{"n", 1.5}, {"big", 9007199254740993.0}, {"i", -7}, {"none", QJsonValue::Null},
                          {"list", QJsonArray{1, "two", QJsonObject{{"q", "\"\\\n\u00e9\U0001F600"}}}}};
    // The QVariant wrappers keep Qt's JSON types inside the map, so the library meets a
    // QJsonObject, a QJsonArray and a QJsonValue next to plain strings, numbers and maps.
    const QVariantMap plain{{"data", "d"}, {"source", QString::fromUtf8("s\xC3\xA9")}, {"ext", QVariant(ext)},
                            {"nested", QVariantMap{{"array", QVariant(QJsonArray{true, false})}}},
                            {"value", QVariant(QJsonValue(3))}, {"count", 12}};
    // The copy detaches on insert, so plain stays without the date and the two rounds differ in
    // that one entry.
    QVariantMap dated = plain;
    dated.insert("when", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    for (const QVariantMap& params : {plain, dated}) {
        AnswerSink sink;
        const mirelo::VIraduzuIpcArg arg{QStringLiteral("get_guide_content"), params};
        const QString taskId = sessionChannel()->asyncCall(
            "copilotIpcCall", QGenericArgument("const mirelo::VIraduzuIpcArg&", &arg), &sink, kSlot);
        ASSERT_TRUE(sink.waitFinished(taskId));
        // The expected text is built by Qt itself from the same parameters. QJsonObject writes its
        // keys in sorted order, so the comparison can be made byte by byte.
        const QJsonObject expected{{"member", "copilotIpcCall"}, {"method", "get_guide_content"},
                                   {"params", QJsonObject::fromVariantMap(params)}};
        // Compares the raw bytes rather than the parsed data(), which would hide differences in
        // spacing, escapes or number format. If no answer was recorded, value(0) gives an empty
        // Answer and the check fails instead of reading past the list.
        EXPECT_EQ(sink.answersFor(taskId).value(0).values.value("data").toByteArray(),
                  QJsonDocument(expected).toJson(QJsonDocument::Compact));
        // The next round calls sessionChannel() again, which would lose this pointer. Resetting it
        // also keeps TearDown from destroying the channel a second time.
        service().destroyChannel(m_channel);
        m_channel = nullptr;
    }
}

TEST_F(ServiceAnswers, TheProgramEndsWhileTheWorkerRuns)
{
    // The application is not destroyed first, so the library's own end stops the worker;
    // on Windows that end comes after the worker was ended wherever it was, here waiting
    // for its next job.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // In the threadsafe style the child process runs the test binary anew, so it has a worker of
    // its own. Exit code 1 means that the answer never came. std::exit runs static destructors but
    // does not unwind the stack, so the sink and the channel still exist while the library shuts
    // down; a crash there gives a code other than 0.
    EXPECT_EXIT(
        {
            AnswerSink sink;
            if (!sink.waitFinished(send(sessionChannel(), "send_completion_msg", &sink)))
                std::exit(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ServiceAnswers, ReceiverOnAnotherThreadGetsItsAnswersThere)
{
    QThread thread;
    thread.start();
    auto* sink = new AnswerSink;
    // The sink has no parent, which moveToThread requires, and it is moved before the request is
    // sent, so its answers are due on the other thread from the start.
    sink->moveToThread(&thread);

    const QString taskId = send(sessionChannel(), "send_completion_msg", sink);
    ASSERT_TRUE(sink->waitFinished(taskId));
    for (const Answer& answer : sink->answersFor(taskId))
        EXPECT_EQ(answer.thread, &thread);

    // The sink belongs to the other thread, so it is not deleted from here. The connection must be
    // made before quit(): deleteLater then runs as the thread finishes, and Qt handles such
    // deletions before wait() returns. The wait is needed as well, because a QThread must not be
    // destroyed while it runs.
    QObject::connect(&thread, &QThread::finished, sink, &QObject::deleteLater);
    thread.quit();
    thread.wait();
    testkit::drainEvents();
}

TEST_F(ServiceAnswers, NothingReachesAReceiverThatIsGone)
{
    ICopilotSessionChannel* channel = sessionChannel();
    auto* gone = new AnswerSink;
    // Declared outside the sink because the callback holds a reference to it, and it is read after
    // the sink is gone.
    int goneAnswers = 0;
    gone->onAnswer = [&](const Answer&) { ++goneAnswers; };
    // One streamed and one single answer are outstanding when the receiver is deleted. No events
    // run on this thread in between, so none can be delivered before the delete and the count must
    // stay at 0.
    send(channel, "send_completion_msg", gone);
    send(channel, "get_guide_content", gone);
    delete gone;

    // Answers of a later request come after those of the earlier ones.
    AnswerSink later;
    // Uses the same channel, so that the end of this stream shows the earlier requests have had
    // their turn. Without this wait, a count of 0 could just mean that the answers were not ready
    // yet.
    const QString taskId = send(channel, "send_completion_msg", &later);
    ASSERT_TRUE(later.waitFinished(taskId));
    testkit::drainEvents();
    EXPECT_EQ(goneAnswers, 0);
}

TEST_F(ServiceAnswers, UnknownSlotAndNullReceiverDropTheAnswer)
{
    ICopilotSessionChannel* channel = sessionChannel();
    AnswerSink sink;
    const QString unknown = send(channel, "get_guide_content", &sink, "noSuchSlot");
    const QString nobody = send(channel, "get_guide_content", nullptr);
    // The slot may also be given with its parameter list, in Qt's normalized form without const
    // and reference. This request goes last, so waiting for it covers the two before it.
    const QString withSignature = send(channel, "get_guide_content", &sink,
                                       "onHandleResponseResult(QString,mirelo::VIraduzuIpcResult)");
    EXPECT_FALSE(unknown.isEmpty());
    EXPECT_FALSE(nobody.isEmpty());
    ASSERT_TRUE(sink.waitFinished(withSignature));
    testkit::drainEvents();
    EXPECT_TRUE(sink.answersFor(unknown).isEmpty());
    // Counts answers under any task id, so one meant for the null receiver cannot have ended up
    // here either.
    EXPECT_EQ(sink.answers().size(), 1);
    EXPECT_EQ(service().requests().size(), 3) << "the requests went out all the same";
}

TEST_F(ServiceAnswers, TaskIdsAreFreshAndUnreadableArgumentsGoNowhere)
{
    ICopilotSessionChannel* channel = sessionChannel();
    AnswerSink sink;
    QSet<QString> ids;
    for (int i = 0; i < 20; ++i) {
        const QString id = send(channel, "commit_task", &sink);
        // The caller keeps it while the request waits: no room to grow in it.
        EXPECT_EQ(id.capacity(), id.size()) << qPrintable(id);
        // The set drops duplicates, so 20 entries at the end mean 20 different ids.
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 20);
    EXPECT_FALSE(ids.contains(QString()));

    // Forgets the 20 requests above, so that the final check sees only what the calls below may
    // have recorded.
    service().clearRequests();
    const int value = 7;
    // Three arguments that cannot be read: another type, no type and no data, and the right type
    // name with a null pointer. Each gives an empty task id, and no request is recorded.
    EXPECT_TRUE(channel->asyncCall("copilotIpcCall", QGenericArgument("int", &value), &sink, kSlot).isEmpty());
    EXPECT_TRUE(channel->asyncCall("copilotIpcCall", QGenericArgument(), &sink, kSlot).isEmpty());
    EXPECT_TRUE(
        channel->asyncCall("copilotIpcCall", QGenericArgument("const mirelo::VIraduzuIpcArg&", nullptr), &sink, kSlot)
            .isEmpty());
    EXPECT_TRUE(service().requests().isEmpty());
}

TEST_F(ServiceAnswers, CancelReleaseAndDestructionDropPendingAnswers)
{
    // The one scripted answer has only a delay. As the last in its list it counts as finished by
    // default, which waitFinished(kept) depends on.
    ASSERT_TRUE(service().loadScenario(
        QJsonObject{{"methods", QJsonObject{{"get_guide_content", QJsonArray{QJsonObject{{"delay", 20}}}}}}}));
    AnswerSink sink;
    ICopilotSessionChannel* channel = sessionChannel();
    const QString cancelled = send(channel, "get_guide_content", &sink);
    channel->cancel(cancelled);
    const QString released = send(channel, "get_guide_content", &sink);
    // Drops what the channel has outstanding but leaves the channel usable: the next request goes
    // through the same channel and is answered.
    channel->release();
    const QString kept = send(channel, "get_guide_content", &sink);

    // A second channel made directly, so that destroying it leaves the fixture's channel and the
    // kept request alone.
    ICopilotSessionChannel* doomed = service().createSessionChannel();
    const QString orphan = send(doomed, "get_guide_content", &sink);
    service().destroyChannel(doomed);

    ASSERT_TRUE(sink.waitFinished(kept));
    testkit::drainEvents();
    EXPECT_TRUE(sink.answersFor(cancelled).isEmpty());
    EXPECT_TRUE(sink.answersFor(released).isEmpty());
    EXPECT_TRUE(sink.answersFor(orphan).isEmpty());
    EXPECT_EQ(sink.answers().size(), 1);
}

TEST_F(ServiceAnswers, SlotMayDestroyTheProxyThatAsked)
{
    AnswerSink sink;
    auto* proxy = new DErazeviVerezoSessionProxy(nullptr, QStringLiteral("s"));
    // Taken after the proxy is built but before it sends. The count must be the same once the
    // proxy is gone, which holds only if the proxy's channel is opened by the send and not by the
    // constructor.
    const int channels = service().liveChannels();
    bool destroyed = false;
    sink.onAnswer = [&](const Answer&) {
        // The delete happens inside the slot, while the library is still delivering this answer.
        // The guard keeps a further answer of the stream from deleting the proxy twice, so such an
        // answer would show up in the count below instead of as a crash.
        if (!destroyed) {
            destroyed = true;
            delete proxy;
        }
    };
    const QString taskId = proxy->sendCompletionMsg(QJsonObject(), &sink, kSlot, "s", {});
    // Waits for the flag and not for waitFinished, because the finished part of the stream is
    // never delivered.
    ASSERT_TRUE(testkit::waitFor([&] { return destroyed; }));
    testkit::drainEvents();
    EXPECT_EQ(sink.answersFor(taskId).size(), 1) << "the rest of the stream went with the channel";
    EXPECT_EQ(service().liveChannels(), channels);
}

TEST_F(ServiceAnswers, ScenarioScriptsAnswersPerMethod)
{
    // Covers the forms a script can take: two answers with object and array data, an error with
    // text data, an answer without data, and an empty list.
    const QJsonObject scenario{
        {"methods",
         QJsonObject{
             {"get_guide_content",
              QJsonArray{QJsonObject{{"delay", 5}, {"data", QJsonObject{{"part", 1}}}, {"progress", 50}},
                         QJsonObject{{"delay", 5}, {"data", QJsonArray{1, 2}}}}},
             {"commit_task", QJsonArray{QJsonObject{{"error_code", "E42"}, {"error_message", "quota"},
                                                    {"data", "plain text"}}}},
             {"instructionList", QJsonArray{QJsonObject{{"msg_finished", true}}}},
             {"paper_formatting", QJsonArray{}},
         }}};
    QString error;
    ASSERT_TRUE(service().loadScenario(scenario, &error)) << error.toStdString();

    AnswerSink sink;
    ICopilotSessionChannel* channel = sessionChannel();
    // Sent first on purpose: a request that is never answered must not hold up the later ones on
    // its channel.
    const QString silent = send(channel, "paper_formatting", &sink);
    const QString guide = send(channel, "get_guide_content", &sink);
    const QString failed = send(channel, "commit_task", &sink);
    const QString echoed = send(channel, "get_prompt_tpl_list", &sink);
    ICopilotChannel* instructions = service().createInstructionCenterChannel();
    const QVariantMap map{{"data", QVariant(QJsonObject())}, {"source", "s"}, {"ext", QVariant(QJsonObject())}};
    // On this channel the call name itself is the method the scenario looks up, and the argument
    // is a bare QVariantMap instead of a VIraduzuIpcArg.
    const QString listed = instructions->asyncCall("instructionList", QGenericArgument("QVariantMap", &map), &sink, kSlot);

    ASSERT_TRUE(sink.waitFinished(guide));
    ASSERT_TRUE(sink.waitFinished(failed));
    ASSERT_TRUE(sink.waitFinished(echoed));
    ASSERT_TRUE(sink.waitFinished(listed));
    // The fixture does not know this channel, so the test destroys it, and only after its answer
    // has come, since destroying a channel drops what is outstanding.
    service().destroyChannel(instructions);

    const QList<Answer> parts = sink.answersFor(guide);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_FALSE(parts[0].finished()) << "earlier answers default to unfinished";
    // Scripted objects and arrays reach the receiver as compact JSON text, while a string, as in
    // the failure below, is passed on without quotes.
    EXPECT_EQ(parts[0].values.value("data").toByteArray(), QByteArray(R"({"part":1})"));
    EXPECT_EQ(parts[0].values.value("progress").toInt(), 50) << "other entries are passed through";
    EXPECT_EQ(parts[0].values.value("error_code").toString(), QString());
    EXPECT_EQ(parts[1].values.value("data").toByteArray(), QByteArray("[1,2]"));

    const Answer failure = sink.answersFor(failed).value(0);
    EXPECT_EQ(failure.values.value("error_code").toString(), QStringLiteral("E42"));
    EXPECT_EQ(failure.values.value("error_message").toString(), QStringLiteral("quota"));
    EXPECT_EQ(failure.values.value("data").toByteArray(), QByteArray("plain text"));

    EXPECT_EQ(sink.answersFor(echoed).value(0).data().value("method").toString(),
              QStringLiteral("get_prompt_tpl_list")) << "methods the scenario leaves out keep the echo";
    testkit::drainEvents();
    EXPECT_TRUE(sink.answersFor(silent).isEmpty()) << "an empty list never answers";
}

TEST_F(ServiceAnswers, PendingRequestsStayInTheirOrderAmongAnsweredOnes)
{
    // Never-answered requests before, between and after answered ones: each answer
    // settles its own request, and the pending list keeps the silent ones as sent.
    ASSERT_TRUE(service().loadScenario(QJsonObject{
        {"methods", QJsonObject{{"paper_formatting", QJsonArray{}}, {"paper_review", QJsonArray{}}}}}));
    AnswerSink sink;
    ICopilotSessionChannel* channel = sessionChannel();
    QStringList answered;
    const char* const sent[] = {"paper_formatting", "get_guide_content", "paper_review", "get_prompt_tpl_list",
                                "get_guide_content", "paper_formatting"};
    for (const char* method : sent) {
        const QString taskId = send(channel, QString::fromLatin1(method), &sink);
        // The paper_ methods are the ones scripted with an empty list. Waiting for them would only
        // run into the timeout, so only the other ids are kept.
        if (!QString::fromLatin1(method).startsWith(QLatin1String("paper_")))
            answered.append(taskId);
    }
    for (const QString& taskId : qAsConst(answered))
        ASSERT_TRUE(sink.waitFinished(taskId));
    // Requests one, three and six of the six are silent. Settling two, four and five must leave
    // these three in that order, with the repeated method listed twice.
    EXPECT_EQ(service().pendingMethods(),
              QStringList({"paper_formatting", "paper_review", "paper_formatting"}));
    service().destroyChannel(m_channel);
    m_channel = nullptr;
    EXPECT_TRUE(service().pendingMethods().isEmpty()) << "a channel that goes takes its requests";
}

TEST_F(ServiceAnswers, AnAnswerIsOwedUntilItsSlotHasRun)
{
    // What the receiver does with an answer (send the next request) happens before the
    // answer stops being owed: a host asking in between never finds nothing pending.
    ASSERT_TRUE(service().loadScenario(QJsonObject{
        {"methods", QJsonObject{{"get_guide_content", QJsonArray{QJsonObject{}, QJsonObject{}}}}}}));
    AnswerSink sink;
    ICopilotSessionChannel* channel = sessionChannel();
    QList<QStringList> seenInSlot;
    // Runs inside the slot, so each entry shows what was pending while that answer was being
    // handled.
    sink.onAnswer = [&](const Answer&) { seenInSlot.append(service().pendingMethods()); };
    send(channel, QStringLiteral("get_guide_content"), &sink);
    QElapsedTimer clock;
    clock.start();
    // Sleeps instead of running events, because events would deliver the answers and the state
    // between queued and delivered could not be seen. The time limit ends the loop if the worker
    // gets stuck, and the assertion after it then fails.
    while (!service().producingMethods().isEmpty() && clock.elapsed() < 5000)
        QThread::msleep(1);
    ASSERT_TRUE(service().producingMethods().isEmpty()) << "both answers are queued to this thread";
    EXPECT_EQ(service().pendingMethods(), QStringList{"get_guide_content"}) << "queued is not yet answered";
    testkit::drainEvents();
    ASSERT_EQ(sink.answers().size(), 2);
    // Two answers give two samples, each listing the request once: it is pending as a whole until
    // its last slot has returned.
    EXPECT_EQ(seenInSlot, QList<QStringList>({{"get_guide_content"}, {"get_guide_content"}}))
        << "each answer is owed while its slot runs";
    EXPECT_TRUE(service().pendingMethods().isEmpty());

    // Answers dropped on the channel's thread (the task was cancelled) are settled there too.
    const QString cancelled = send(channel, QStringLiteral("get_guide_content"), &sink);
    channel->cancel(cancelled);
    clock.restart();
    // Unlike the loop above, this one has to run events, since the dropped answers are settled on
    // this thread.
    while (!service().pendingMethods().isEmpty() && clock.elapsed() < 5000)
        testkit::drainEvents();
    EXPECT_TRUE(service().pendingMethods().isEmpty());
    EXPECT_TRUE(sink.answersFor(cancelled).isEmpty());
}

TEST_F(ServiceAnswers, ScriptedChatSessionIdBecomesTheChannelsSession)
{
    // The channel takes its session from chat_sess_id in the data of a get_chat_session answer;
    // the caller sets nothing.
    ASSERT_TRUE(service().loadScenario(QJsonObject{
        {"methods", QJsonObject{{"get_chat_session",
                                 QJsonArray{QJsonObject{{"data", QJsonObject{{"chat_sess_id", "sess-7"}}}}}}}}}));
    AnswerSink sink;
    ICopilotSessionChannel* channel = sessionChannel();
    EXPECT_EQ(channel->chatSession(), nullptr);
    ASSERT_TRUE(sink.waitFinished(send(channel, "get_chat_session", &sink)));
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE(channel->chatSession(), nullptr);
    EXPECT_EQ(channel->chatSession()->getChatSessionId(), QStringLiteral("sess-7"));
}

TEST_F(ServiceAnswers, MalformedScenarioIsRefusedAndTheOldOneStays)
{
    // Leaves a mark in the configuration that can be read back after the refusals.
    ASSERT_TRUE(service().loadScenario(QJsonObject{{"common_config", QJsonObject{{"keep", true}}}}));
    // Each entry breaks one rule: methods must be an object, each method a list of objects, delay
    // a number not below zero, data not a bare number, common_config an object, and scene_configs
    // not an object.
    const QList<QJsonObject> malformed = {
        QJsonObject{{"methods", QJsonArray{}}},
        QJsonObject{{"methods", QJsonObject{{"m", QJsonObject{}}}}},
        QJsonObject{{"methods", QJsonObject{{"m", QJsonArray{1}}}}},
        QJsonObject{{"methods", QJsonObject{{"m", QJsonArray{QJsonObject{{"delay", -1}}}}}}},
        QJsonObject{{"methods", QJsonObject{{"m", QJsonArray{QJsonObject{{"delay", "soon"}}}}}}},
        QJsonObject{{"methods", QJsonObject{{"m", QJsonArray{QJsonObject{{"data", 5}}}}}}},
        QJsonObject{{"common_config", "x"}},
        QJsonObject{{"scene_configs", QJsonObject{}}},
    };
    for (const QJsonObject& scenario : malformed) {
        SCOPED_TRACE(QJsonDocument(scenario).toJson(QJsonDocument::Compact).toStdString());
        QString error;
        EXPECT_FALSE(service().loadScenario(scenario, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // Reads the mark back through a request channel. It is still there only if none of the eight
    // refused scenarios replaced or cleared the loaded one.
    ICopilotRequestChannel* request = service().createRequestChannel();
    EXPECT_TRUE(request->getCopilotCommonConfig().value("keep").toBool());
    service().destroyChannel(request);
}

TEST_F(ServiceAnswers, ScenarioFileIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("scenario.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"methods": {"commit_task": [{"error_code": "from-file"}]}})");
    // Closing writes out QFile's buffer; the library opens the file by its path and might
    // otherwise find it empty.
    file.close();

    QString error;
    ASSERT_TRUE(service().loadScenarioFile(path, &error)) << error.toStdString();
    AnswerSink sink;
    const QString taskId = send(sessionChannel(), "commit_task", &sink);
    ASSERT_TRUE(sink.waitFinished(taskId));
    EXPECT_EQ(sink.answersFor(taskId).value(0).values.value("error_code").toString(), QStringLiteral("from-file"));

    EXPECT_FALSE(service().loadScenarioFile(dir.filePath("absent.json"), &error));
    QFile broken(dir.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text stops after the colon, so the file can be read but is not valid JSON.
    broken.write("{\"methods\": ");
    broken.close();
    EXPECT_FALSE(service().loadScenarioFile(broken.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ServiceAnswers, UnknownChannelPointersAreIgnoredOnDestroy)
{
    const int before = service().liveChannels();
    service().destroyChannel(nullptr);
    int notAChannel = 0;
    // The pointer leads to an int, so the library has to compare the address with the channels it
    // knows before using it as one; a virtual call through it would be undefined behaviour.
    DestroyCopilotChannel(reinterpret_cast<ICopilotChannel*>(&notAChannel));
    EXPECT_EQ(service().liveChannels(), before);
}

} // namespace
