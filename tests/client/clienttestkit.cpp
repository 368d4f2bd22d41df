/*
 * Records the answers that arrive at a named slot and points the library registry at one of
 * several fixture trees. onHandleResponseResult stores an answer under m_mutex, and waitFinished
 * looks through copies of that list by task id until the newest match says it is finished.
 * ClientTest selects the real tree and resets the shared service around a test, so that neither is
 * inherited by the next one.
 */
#include "clienttestkit.h"

#include <QJsonDocument>

#include <hostapp/klibraries.h>

namespace clienttest {

QJsonObject Answer::data() const
{
    return QJsonDocument::fromJson(values.value(QStringLiteral("data")).toByteArray()).object();
}

QList<Answer> AnswerSink::answers() const
{
    QMutexLocker lock(&m_mutex);
    return m_answers;
}

QList<Answer> AnswerSink::answersFor(const QString& taskId) const
{
    QList<Answer> matching;
    for (const Answer& answer : answers()) {
        if (answer.taskId == taskId)
            matching.append(answer);
    }
    return matching;
}

bool AnswerSink::waitFinished(const QString& taskId, int timeoutMs) const
{
    return testkit::waitFor(
        [&] {
            const QList<Answer> got = answersFor(taskId);
            return !got.isEmpty() && got.last().finished();
        },
        timeoutMs);
}

void AnswerSink::onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result)
{
    const Answer answer{taskId, result.values, QThread::currentThread()};
    {
        QMutexLocker lock(&m_mutex);
        m_answers.append(answer);
    }
    // Runs after the lock is released: m_mutex is not recursive, so a callback that reads
    // answers() would otherwise deadlock.
    if (onAnswer)
        onAnswer(answer);
}

void useInstallation(Install install)
{
    QString root;
    switch (install) {
    case Install::Real:
        break;
    case Install::NoDestroy:
        root = QStringLiteral(CLIENT_FIXTURE_ROOT "/nodestroy");
        break;
    case Install::NoInstructionCenter:
        root = QStringLiteral(CLIENT_FIXTURE_ROOT "/noinstructioncenter");
        break;
    case Install::Missing:
        root = QStringLiteral(CLIENT_FIXTURE_ROOT "/missing");
        break;
    }
    KLibraries::getInstance()->setAddonRoot(root);
}

void ClientTest::SetUp()
{
    useInstallation(Install::Real);
    service().resetScenario();
    service().clearRequests();
}

void ClientTest::TearDown()
{
    // Comes first, so that leftover events run while the test's own tree and scenario still apply.
    testkit::drainEvents();
    useInstallation(Install::Real);
    service().resetScenario();
    ModuleTest::TearDown();
}

} // namespace clienttest
