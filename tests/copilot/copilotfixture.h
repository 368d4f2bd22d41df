#pragma once

// A host for copilot tests: the recording core, the copilot manager stand-in and the web
// view manager installed on the application object, and the page's way in (the root
// object's createCopilot).

#include <QRegularExpression>
#include <vector>

#include <hostapp/kcefviewmanager.h>
#include <hostapp/kcopilotmanagerstub.h>

#include "jstestkit.h"

class VIraduzuHandle;

namespace copilottest {

// "copilot_" followed by 32 upper-case hexadecimal digits, and the like.
bool isCompactId(const QString& text, const QString& prefix);

// The recorded page callback calls of one test function.
std::vector<RecordedCall> callsTo(const RecordingCore& core, int functionId);

// Waits without running the event loop until the copilot client library has queued every
// answer it owes (at most five seconds): they then arrive in the next turns, in order.
bool waitUntilAnswersQueued();

class CopilotTest : public testkit::ModuleTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates an instance the way a page does; the page keeps the object while the test runs.
    IJSExtentionObject* createCopilot(const QVariantMap& params);
    IJSExtentionObject* createCopilotWithoutArguments();
    static QString idOf(IJSExtentionObject* copilot);
    static VIraduzuHandle* handleOf(IJSExtentionObject* copilot);
    // Keeps a value (an object the page holds) alive until the test ends.
    IJSExtentionObject* hold(const KJSVariant& value);

    KCopilotManagerStub manager;
    KCefViewManager views;
    IJSExtentionObject* root = nullptr;

private:
    std::vector<KJSVariant> m_held;
};

} // namespace copilottest
