/*
 * Sets up and takes down the host that the copilot tests run in, and gives them short ways to
 * create a copilot as a page does and to read back what was recorded. SetUp installs the manager
 * and the view manager before it takes the root object. The create helpers call through that root
 * and store the result in m_held, so the plain pointer they return stays usable until TearDown.
 * TearDown ends the instances still registered, then drains the event loop while the manager is
 * still installed, because an instance is deleted only when the loop turns.
 */
#include "copilotfixture.h"

#include <QElapsedTimer>
#include <QThread>

#include <hostapp/kcoreapplication.h>
#include <sornavel/sornavelcontrol.h>

#include "copilot/kcommonaihandle.h"
#include "copilot/kjobjcopilot.h"
#include "jsobject/kjsargs.h"

namespace copilottest {

bool isCompactId(const QString& text, const QString& prefix)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
    return text.startsWith(prefix) && hex.match(text.mid(prefix.size())).hasMatch();
}

std::vector<RecordedCall> callsTo(const RecordingCore& core, int functionId)
{
    std::vector<RecordedCall> out;
    for (const RecordedCall& call : core.calls) {
        if (testkit::functionId(call.function) == functionId)
            out.push_back(call);
    }
    return out;
}

bool waitUntilAnswersQueued()
{
    QElapsedTimer clock;
    clock.start();
    while (!sornavel::Service::instance().producingMethods().isEmpty()) {
        if (clock.elapsed() > 5000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

void CopilotTest::SetUp()
{
    manager.install();
    KCoreApplication::coreInstance()->setWebviewManager(&views);
    root = testkit::rootObject();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use root without
    // checking it.
    ASSERT_NE(root, nullptr);
}

void CopilotTest::TearDown()
{
    // Instances a test left alive end here, so no test sees another's.
    if (KCommonAIHandle* common = KCommonAIHandle::instance()) {
        for (const QString& id : common->copilotIds())
            common->onCopilotDestroy(id);
    }
    testkit::drainEvents();
    m_held.clear();
    manager.switchOff();
    KCoreApplication::coreInstance()->setWebviewManager(nullptr);
    testkit::ModuleTest::TearDown();
}

IJSExtentionObject* CopilotTest::hold(const KJSVariant& value)
{
    m_held.push_back(value);
    // The object is read from the stored element, not from the parameter, so the pointer rests on
    // the value the fixture keeps.
    return testkit::objectOf(m_held.back());
}

IJSExtentionObject* CopilotTest::createCopilot(const QVariantMap& params)
{
    testkit::CallResult created = testkit::call(root, QStringLiteral("createCopilot"), {testkit::json(params)});
    // EXPECT is used because ASSERT works only in functions returning void; after a failure the
    // caller still gets whatever object the result holds.
    EXPECT_EQ(created.status, 0) << created.errorText().toStdString();
    return hold(created.result);
}

IJSExtentionObject* CopilotTest::createCopilotWithoutArguments()
{
    testkit::CallResult created = testkit::call(root, QStringLiteral("createCopilot"));
    EXPECT_EQ(created.status, 0) << created.errorText().toStdString();
    return hold(created.result);
}

QString CopilotTest::idOf(IJSExtentionObject* copilot)
{
    return kjs::userDataText(copilot);
}

VIraduzuHandle* CopilotTest::handleOf(IJSExtentionObject* copilot)
{
    return KJObjCopilot::handleOf(idOf(copilot));
}

} // namespace copilottest
