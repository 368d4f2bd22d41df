#pragma once

// The module as a host runs it, for the targets that go through the service channels: the
// host's application object, the real JavaScript core installed, the module entered
// through GetExtensionJsApiObj and its root members made globals of one page, and the
// copilot client library that the module loads by name answering from its worker thread.
// A page of its own for every input, as pagecheck.h's: the engine's heap is not memory the
// leak check can see through, so only what the module keeps may outlive an input.

#include <QJSValue>
#include <QString>

#include <functional>

#include <orvlite/qjscore.h>

namespace fuzz {

class ModulePage
{
public:
    // After initModuleApplication.
    ModulePage();
    ~ModulePage();
    ModulePage(const ModulePage&) = delete;
    ModulePage& operator=(const ModulePage&) = delete;

    orvlite::KQjsPage* page() const { return m_page; }
    QJSEngine* engine() const { return m_page->engine(); }
    QJSValue helper(const char* name) const { return m_helpers.property(QLatin1String(name)); }

    // Evaluates the page script :/fuzz/pages/<name>.js (its value is a function) and calls
    // it with the comparison helpers of pagecheck.h; its answer is the script's object.
    QJSValue script(const QString& name);

    // Runs the event loop until `done` holds and the service has produced every answer it
    // planned, then delivers what that queued. False when that takes longer than the bound.
    bool settle(const std::function<bool()>& done, int timeoutMs = 5000);

    // The first uncaught exception of the page since the last call, or empty.
    QString takeUncaught();

private:
    orvlite::KQjsPage* m_page = nullptr;
    QJSValue m_helpers;
    QString m_uncaught;
};

// The host's application object (offscreen), made once for libFuzzer and for replays.
void initModuleApplication(int* argc, char*** argv);

// Stops the run when the page threw or its verdict (a text, empty when every check held)
// is not empty.
void checkVerdict(ModulePage& page, const QJSValue& verdict);

} // namespace fuzz
