#pragma once

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

#include <orvlite/qjscore.h>

#include "kpagerun.h"

class KHostProgram;

// One page as the host runs it: its engine page, console, timers and the native side of
// `host`. A page ends once: by host.exit, host.closeView, an uncaught exception (normal
// runs), its time-out, or, in normal runs, when nothing is owed to it any more: no timer,
// no request whose answers the copilot service still owes or has queued, no host answer
// queued, no answer queued to the page and not yet run. Event listeners and callbacks the
// module stores (notifications, energy) do not keep a page.
class KHostPage : public KPageRun
{
    Q_OBJECT
    Q_PROPERTY(QString viewId READ viewId CONSTANT)
    Q_PROPERTY(QString docId READ docId CONSTANT)
    Q_PROPERTY(bool interleaves READ interleaves CONSTANT)
public:
    // What keeps a page with that many timers and answers queued to it waiting (those, the
    // requests whose answers the copilot service still owes, the host's queued answers),
    // for the idle rule and a time-out's message; empty when nothing.
    static QString pendingWork(int timers, int queuedToPage);
    // A time-out's message: what the page was doing (running script) or waited for.
    static QString timeoutReason(int seconds, bool runningScript, const QString& pending);

    KHostPage(KHostProgram* program, const QString& file, const QString& viewId, const QString& docId,
              bool testMode);
    ~KHostPage() override;

    QString file() const { return m_file; }
    QString viewId() const { return m_viewId; }
    QString docId() const { return m_docId; }
    // Whether the host's work runs between the page's module calls (--interleave).
    bool interleaves() const { return m_page && m_page->isInterleaved(); }
    bool ended() const override { return m_ended; }
    int exitCode() const override { return m_exitCode; }
    int passed() const override { return m_passed; }
    int failed() const override { return m_failed; }
    orvlite::KQjsPage* page() const { return m_page; }
    std::atomic<bool>& timedOutFlag() { return m_timedOut; }

    // Sets up the page's globals and runs the file; a failure ends the page.
    void start(const QJSValue& root, int timeoutSeconds);

    Q_INVOKABLE void print(int level, const QString& text);
    Q_INVOKABLE int startTimer(const QJSValue& callback, double delay, bool repeat, const QJSValue& arguments);
    Q_INVOKABLE void stopTimer(int id);
    Q_INVOKABLE void exit(double code);
    Q_INVOKABLE void closeView();
    Q_INVOKABLE QJSValue control(const QString& name, const QJSValue& arguments);
    Q_INVOKABLE QStringList controlNames() const;
    Q_INVOKABLE void testFailed(const QString& name, const QString& message);
    Q_INVOKABLE void testsFinished(int passed, int failed);
    // An uncaught exception the harness could not be told of (empty: none), once.
    Q_INVOKABLE QString takeUntold();

private:
    // A test page ending itself before its tests are done: a failure, named.
    void endTestsEarly(const QString& how);
    struct Timer
    {
        QTimer* timer = nullptr;
        QJSValue callback;
        QJSValueList arguments;
        bool repeat = false;
    };

    // A line of the program's own (print: of the page's console) on stdout, or stderr
    // for a level above 0.
    void write(int level, const QString& text);
    void end(int code, const QString& message = QString());
    void onUncaught(const QString& message);
    void onTimeout(bool runningScript);
    void fireTimer(int id);
    void checkIdle();
    // What keeps the page waiting, for a time-out's message; empty when nothing does.
    QString pendingWork() const;
    QString scriptText(const QString& resource) const;
    // What to add to a syntax error that comes from what Qt 5.15's engine lacks.
    static QString syntaxHint(const QString& program, const QString& syntaxError);

    KHostProgram* m_program;
    QString m_file;
    QString m_viewId;
    QString m_docId;
    bool m_testMode;
    QPointer<orvlite::KQjsPage> m_page;
    QJSValue m_harness;
    QHash<int, Timer> m_timers;
    int m_nextTimerId = 1;
    QTimer m_deadline;
    QTimer m_idleCheck;
    int m_idleTurns = 0;
    int m_timeoutSeconds = 0;
    bool m_ended = false;
    int m_exitCode = 0;
    int m_passed = 0;
    int m_failed = 0;
    bool m_testsDone = false;
    QString m_untold; // see takeUntold
    std::atomic<bool> m_timedOut{false};
};
