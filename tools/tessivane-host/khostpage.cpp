#include "khostpage.h"

#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include <hostapp/kpendinganswers.h>
#include <sornavel/sornavelcontrol.h>

#include "khostprogram.h"

KHostPage::KHostPage(KHostProgram* program, const QString& file, const QString& viewId, const QString& docId,
                     bool testMode)
    : m_program(program), m_file(file), m_viewId(viewId), m_docId(docId), m_testMode(testMode)
{
    m_page = program->core().createPage(viewId);
    connect(m_page, &orvlite::KQjsPage::sigUncaughtException, this, &KHostPage::onUncaught);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { onTimeout(false); });
    m_idleCheck.setInterval(0);
    connect(&m_idleCheck, &QTimer::timeout, this, &KHostPage::checkIdle);
}

KHostPage::~KHostPage()
{
    // The watchdog was given the engine, so it must let go before the page is deleted. The script
    // values in the timers and the harness are dropped first for the same reason: they belong to
    // that engine.
    m_program->watchdog().forget(this);
    for (const Timer& t : qAsConst(m_timers))
        delete t.timer;
    m_timers.clear();
    m_harness = QJSValue();
    delete m_page.data();
}

QString KHostPage::scriptText(const QString& resource) const
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void KHostPage::start(const QJSValue& root, int timeoutSeconds)
{
    m_timeoutSeconds = timeoutSeconds;
    QJSEngine* engine = m_page->engine();
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    const QJSValue native = engine->newQObject(this);
    const QJSValue global = engine->globalObject();

    QJSValue hostApi = engine->evaluate(scriptText(QStringLiteral(":/tessivane-host/js/hostapi.js")),
                                        QStringLiteral("<host>"));
    hostApi.call({native, global});
    if (m_testMode) {
        QJSValue harness = engine->evaluate(scriptText(QStringLiteral(":/tessivane-host/js/pagetest.js")),
                                            QStringLiteral("<test>"));
        m_harness = harness.call({native, global});
    }
    m_page->exposeMembers(root, m_program->rootMemberNames());

    QFile source(m_file);
    if (!source.open(QIODevice::ReadOnly)) {
        end(LoadFailure, QStringLiteral("cannot read the page: %1").arg(source.errorString()));
        return;
    }
    const QString suffix = QFileInfo(m_file).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        end(LoadFailure, QStringLiteral("an HTML page needs --web"));
        return;
    }
    const QString program = QString::fromUtf8(source.readAll());
    QString syntaxError;
    if (!m_page->checkSyntax(program, QFileInfo(m_file).fileName(), &syntaxError)) {
        end(LoadFailure, QStringLiteral("the page cannot be loaded: %1%2").arg(syntaxError, syntaxHint(program, syntaxError)));
        return;
    }

    if (m_timeoutSeconds > 0) {
        m_deadline.start(m_timeoutSeconds * 1000);
        m_program->watchdog().watch(this, engine, m_timeoutSeconds * 1000);
    }
    if (!m_page->run(program, QFileInfo(m_file).fileName()) && !m_testMode)
        return; // the exception has ended the page
    if (m_ended)
        return;
    if (m_testMode)
        m_harness.property(QStringLiteral("start")).call();
    else
        m_idleCheck.start();
}

QString KHostPage::syntaxHint(const QString& program, const QString& syntaxError)
{
    // The error names its place first: "page.js:2: SyntaxError: Expected token `,'".
    static const QRegularExpression place(QStringLiteral("^[^:]*:(\\d+): "));
    static const QRegularExpression asyncWord(QStringLiteral("\\b(async|await)\\b"));
    const QRegularExpressionMatch at = place.match(syntaxError);
    if (!at.hasMatch())
        return QString();
    const QString line = program.section(QLatin1Char('\n'), at.captured(1).toInt() - 1, at.captured(1).toInt() - 1);
    if (!asyncWord.match(line).hasMatch())
        return QString();
    return QStringLiteral(" (Qt 5.15's JavaScript engine has no async functions or await; with --web the page "
                          "runs in a web view, which has them)");
}

void KHostPage::print(int level, const QString& text)
{
    // An ended page says nothing more, as a closed web view does: the rest of its running
    // script still runs, but host.exit or an uncaught exception was its last word.
    if (m_ended)
        return;
    // A console line carries the page's place of the call, as a browser's console does.
    const QString place = m_page ? m_page->currentPlace() : QString();
    write(level, place.isEmpty() ? text : QStringLiteral("%1: %2").arg(place, text));
}

void KHostPage::write(int level, const QString& text)
{
    FILE* stream = level == 0 ? stdout : stderr;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

int KHostPage::startTimer(const QJSValue& callback, double delay, bool repeat, const QJSValue& arguments)
{
    // 0 means that no timer was made; real ids start at 1.
    if (m_ended || !callback.isCallable())
        return 0;
    const int id = m_nextTimerId++;
    Timer t;
    t.timer = new QTimer;
    t.timer->setSingleShot(!repeat);
    t.callback = callback;
    t.repeat = repeat;
    const int count = arguments.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i)
        t.arguments.append(arguments.property(quint32(i)));
    // Brings the delay into the range of an int: -5 and NaN become 0, and 1e12 becomes 2147483647.
    const double ms = std::isfinite(delay) ? qBound(0.0, delay, double(std::numeric_limits<int>::max())) : 0.0;
    // The id is captured, not the entry, so a timer that has been stopped is simply not found when
    // it fires.
    connect(t.timer, &QTimer::timeout, this, [this, id] { fireTimer(id); });
    t.timer->start(int(ms));
    m_timers.insert(id, t);
    return id;
}

void KHostPage::stopTimer(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // Deletion is deferred because a one-shot timer is stopped from within its own timeout signal.
    it->timer->deleteLater();
    m_timers.erase(it);
}

void KHostPage::fireTimer(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || m_ended)
        return;
    // Copies are needed because the entry can vanish: stopTimer erases it just below, and the
    // callback may stop its own timer or start others.
    const QJSValue callback = it->callback;
    const QJSValueList arguments = it->arguments;
    if (!it->repeat)
        stopTimer(id);
    m_page->callFunction(callback, arguments);
}

void KHostPage::exit(double code)
{
    const int c = std::isfinite(code) && code >= 0 && code <= 255 ? int(code) : 1;
    endTestsEarly(QStringLiteral("host.exit(%1)").arg(c));
    end(c);
}

void KHostPage::closeView()
{
    endTestsEarly(QStringLiteral("host.closeView()"));
    end(Finished);
}

void KHostPage::endTestsEarly(const QString& how)
{
    if (!m_testMode || m_testsDone || m_ended)
        return;
    ++m_failed;
    testFailed(QStringLiteral("(page)"), endedBeforeTests(how));
}

namespace {

// Why the engine cannot read a page's value as a variant (empty: it can): its reading knows
// no bound, so a cycle or a value nested deeper than the stack holds would overflow it.
QString unreadableArguments(const QJSValue& value)
{
    constexpr int maxDepth = 1000;
    constexpr int maxContainers = 1000000; // shared parts are read once per place they are in
    int containers = 0;
    QVector<QJSValue> ancestors;
    QString why;
    const std::function<void(const QJSValue&)> visit = [&](const QJSValue& v) {
        if (!why.isEmpty() || !v.isObject() || v.isCallable() || v.isDate() || v.isRegExp() || v.isQObject())
            return;
        for (const QJSValue& a : qAsConst(ancestors)) {
            if (a.strictlyEquals(v)) {
                why = QStringLiteral("the arguments hold a cycle");
                return;
            }
        }
        if (ancestors.size() >= maxDepth || ++containers > maxContainers) {
            why = ancestors.size() >= maxDepth ? QStringLiteral("the arguments are nested deeper than %1 levels").arg(maxDepth)
                                               : QStringLiteral("the arguments hold more than %1 objects").arg(maxContainers);
            return;
        }
        ancestors.append(v);
        if (v.isArray()) {
            const quint32 length = v.property(QStringLiteral("length")).toUInt();
            for (quint32 i = 0; i < length && why.isEmpty(); ++i)
                visit(v.property(i));
        } else {
            QJSValueIterator it(v);
            while (why.isEmpty() && it.next())
                visit(it.value());
        }
        ancestors.removeLast();
    };
    visit(value);
    return why;
}

} // namespace

QJSValue KHostPage::control(const QString& name, const QJSValue& arguments)
{
    QString error = unreadableArguments(arguments);
    if (!error.isEmpty()) {
        m_page->engine()->throwError(QStringLiteral("%1: %2").arg(name, error));
        return QJSValue();
    }
    const QVariant answer = m_program->scenario().control(name, arguments.toVariant().toList(), &error);
    if (!error.isEmpty()) {
        m_page->engine()->throwError(error);
        return QJSValue();
    }
    return m_page->engine()->toScriptValue(answer);
}

QStringList KHostPage::controlNames() const
{
    return m_program->scenario().controlNames();
}

void KHostPage::testFailed(const QString& name, const QString& message)
{
    write(0, QStringLiteral("FAIL %1: %2: %3").arg(QFileInfo(m_file).fileName(), name, message));
}

QString KHostPage::takeUntold()
{
    return std::exchange(m_untold, QString());
}

void KHostPage::testsFinished(int passed, int failed)
{
    m_testsDone = true;
    m_passed = passed;
    m_failed = failed;
    end(failed > 0 ? 1 : 0);
}

void KHostPage::onUncaught(const QString& message)
{
    if (m_ended)
        return;
    if (m_timedOut.load()) {
        // The watchdog stopped the script the page was running.
        onTimeout(true);
        return;
    }
    if (m_testMode && m_harness.isObject()) {
        // A stack overflow leaves no room to call the harness: it asks once the stack has
        // unwound, when the running test finishes.
        if (m_harness.property(QStringLiteral("uncaught")).call({message}).isError() && m_untold.isEmpty())
            m_untold = message;
        return;
    }
    end(UncaughtException, QStringLiteral("uncaught exception: %1").arg(message));
}

QString KHostPage::timeoutReason(int seconds, bool runningScript, const QString& pending)
{
    QString reason = QStringLiteral("timed out after %1 s").arg(seconds);
    // A page in a loop of its own: its timers are not what kept it (callers leave them out).
    if (runningScript)
        reason += QStringLiteral(", the page was still running script");
    if (!pending.isEmpty())
        reason += QStringLiteral(", still pending: %1").arg(pending);
    return reason;
}

QString KHostPage::pendingWork() const
{
    return pendingWork(m_timers.size(), m_page ? m_page->queuedInvocations() : 0);
}

QString KHostPage::pendingWork(int timers, int queuedToPage)
{
    QStringList parts;
    if (timers > 0)
        parts.append(timers == 1 ? QStringLiteral("1 timer") : QStringLiteral("%1 timers").arg(timers));
    // Answers the page has not run yet: what their callbacks do is still to come.
    if (queuedToPage > 0)
        parts.append(queuedToPage == 1 ? QStringLiteral("1 answer queued to the page")
                                       : QStringLiteral("%1 answers queued to the page").arg(queuedToPage));
    const QStringList methods = sornavel::Service::instance().pendingMethods();
    if (!methods.isEmpty())
        parts.append(QStringLiteral("requests awaiting answers: %1").arg(methods.join(QStringLiteral(", "))));
    // The host's services answer on a later turn: what they have queued is still due.
    const int answers = hostapp::pendingAnswers();
    if (answers > 0)
        parts.append(answers == 1 ? QStringLiteral("1 host answer queued")
                                  : QStringLiteral("%1 host answers queued").arg(answers));
    return parts.join(QStringLiteral("; "));
}

void KHostPage::onTimeout(bool runningScript)
{
    if (m_ended)
        return;
    const QString reason =
        timeoutReason(m_timeoutSeconds, runningScript,
                      pendingWork(runningScript ? 0 : m_timers.size(), m_page ? m_page->queuedInvocations() : 0));
    if (m_testMode && m_harness.isObject()) {
        m_page->engine()->setInterrupted(false);
        m_harness.property(QStringLiteral("abort")).call({reason});
        if (!m_ended)
            end(TimedOut);
        return;
    }
    end(TimedOut, reason);
}

void KHostPage::checkIdle()
{
    // Only what is owed keeps a page: its timers, the answers still due or queued. Listeners
    // and stored callbacks wait for events that may never come, so they do not. An answer
    // stays owed until its callback has run, so a callback's next request is always seen;
    // the second quiet check is for host work queued on this very turn.
    const bool idle = pendingWork().isEmpty();
    // Busy work starts the count again: quiet, busy, quiet gives 1, 0, 1 and the page goes on,
    // while two quiet checks in a row reach 2 and end it.
    m_idleTurns = idle ? m_idleTurns + 1 : 0;
    // A quiet turn is confirmed on the very next one; pending work is looked at again in
    // 20 ms, so waiting for it does not spin.
    m_idleCheck.setInterval(idle ? 0 : 20);
    if (m_idleTurns >= 2)
        end(Finished);
}

void KHostPage::end(int code, const QString& message)
{
    if (m_ended)
        return;
    m_ended = true;
    m_exitCode = code;
    if (m_testMode && code == LoadFailure) {
        ++m_failed;
        testFailed(QStringLiteral("(load)"), message);
    } else if (!message.isEmpty()) {
        write(2, QStringLiteral("tessivane-host: %1: %2").arg(m_file, message));
    }
    m_program->watchdog().forget(this);
    m_deadline.stop();
    m_idleCheck.stop();
    for (const Timer& t : qAsConst(m_timers))
        t.timer->deleteLater();
    m_timers.clear();
    m_harness = QJSValue();
    if (m_page)
        m_page->close();
    m_program->closeView(m_viewId);
    emit sigEnded();
}
