#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>

#include <orvlite/webcore.h>

#include "kwebview.h"

class QWebEngineView;

// One page as the host runs it in a web view: a window (offscreen without a display)
// showing the web core's page, and the native side of `host`. The page's console and
// timers are the browser's own. A page ends once: by host.exit, host.closeView, closing
// its window, an uncaught exception (normal runs), its time-out, or, in normal runs
// without a display or with a screenshot to write, when it is idle: loaded, no timer
// due, no answer queued to the page and not yet run, and no request whose answers the
// copilot service still owes (as on Qt's engine, listeners and stored callbacks do not
// keep a page).
class KWebViewPage : public QObject, public KWebViewRun
{
    Q_OBJECT
public:
    KWebViewPage(orvlite::KWebCore& core, KWebViewHost* host, const KHostOptions& options, const QString& file,
                 const QString& viewId, const QString& docId);
    ~KWebViewPage() override;

    bool ended() const override { return m_ended; }
    int exitCode() const override { return m_exitCode; }
    int passed() const override { return m_passed; }
    int failed() const override { return m_failed; }
    void start(const KJSVariant& root, int timeoutSeconds) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QJsonValue hostCall(const QString& name, const QJsonArray& arguments, QString* error);
    void end(int code, const QString& message = QString());
    // A test page ending itself before its tests are done: a failure, named.
    void endTestsEarly(const QString& how);
    void onUncaught(const QString& message);
    void onConsole(int level, const QString& message, const QString& source, int line);
    void onTimeout();
    void timedOut(bool runningScript);
    void checkIdle();
    // What keeps the page waiting (the timers given, answers queued to it, the host's
    // pending work, a document loading), for the idle rule and a time-out's message;
    // empty when nothing.
    QString pendingWork(int timers) const;
    // Grabs the window once the page has drawn; id 0 is the idle screenshot.
    void takeScreenshot(int id);
    void screenshotTaken(int id);

    KWebViewHost* m_host;
    QString m_file;
    QString m_viewId;
    QString m_docId;
    bool m_testMode;
    QString m_screenshotFile;
    // In test mode, the HTML page the test file runs in (empty: an empty document).
    QString m_testPage;
    bool m_idleEnds = false;
    QPointer<orvlite::KWebPage> m_page;
    QWebEngineView* m_view = nullptr;
    QTimer m_deadline;
    QTimer m_idleCheck;
    int m_idleTurns = 0;
    bool m_idleAsked = false;
    int m_timers = 0; // due in the page, as last asked
    // The document's leavings begun (as the page counts them) that a load covers; the next
    // answer settles them after a load; whether one begun is not seen yet.
    uint m_leavesSeen = 0;
    bool m_leavesSettle = false;
    bool m_leaving = false;
    bool m_shotWritten = false;
    // At the time-out: whether the page has answered a script of nothing yet.
    enum { NotProbed, Probing, Probed } m_timeoutProbe = NotProbed;
    int m_timeoutSeconds = 0;
    bool m_ended = false;
    int m_exitCode = 0;
    int m_passed = 0;
    int m_failed = 0;
    bool m_testsDone = false;
};
