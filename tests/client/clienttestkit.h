#pragma once

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVariantMap>
#include <functional>

#include <sornavel/sornavel.h>
#include <sornavel/sornavelcontrol.h>

#include "jstestkit.h"

namespace clienttest {

inline const QString kSlot = QStringLiteral("onHandleResponseResult");

struct Answer
{
    QString taskId;
    QVariantMap values;
    QThread* thread = nullptr;

    QJsonObject data() const;
    bool finished() const { return values.value(QStringLiteral("msg_finished")).toBool(); }
};

// Receives answers the way the module's handles do: a slot invoked by name.
class AnswerSink : public QObject
{
    Q_OBJECT
public:
    QList<Answer> answers() const;
    QList<Answer> answersFor(const QString& taskId) const;
    // Waits until taskId got an answer with "msg_finished" true.
    bool waitFinished(const QString& taskId, int timeoutMs = 5000) const;

    // Runs on every answer, after it is recorded.
    std::function<void(const Answer&)> onAnswer;

public slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    mutable QMutex m_mutex;
    QList<Answer> m_answers;
};

// Which add-on tree the registry resolves "./addons/pelquist" against.
enum class Install { Real, NoDestroy, NoInstructionCenter, Missing };
void useInstallation(Install install);

// Clean service, real installation, recording core reset after each test.
class ClientTest : public testkit::ModuleTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    sornavel::Service& service() { return sornavel::Service::instance(); }
};

} // namespace clienttest
