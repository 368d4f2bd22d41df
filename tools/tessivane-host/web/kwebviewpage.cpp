#include "kwebviewpage.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cmath>
#include <cstdio>

#include "khostoptions.h"
#include "kpagestatus.h"

namespace {

// A resource that cannot be opened gives an empty text, not an error.
QString resourceText(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString jsonText(const QJsonValue& value)
{
    // Wraps the value in an array because a document needs one, then strips the brackets: [5]
    // becomes 5. The result serves as a JavaScript literal with quotes and backslashes escaped,
    // and an empty QJsonValue becomes null.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Flushes after every line, so output shows at once and keeps its order relative to the other
// stream.
void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Distinct colours of an image, counted up to a bound: a blank window has one.
int colourCount(const QImage& image)
{
    QSet<QRgb> seen;
    // This format has 32 bits per pixel, as the cast to QRgb below needs, and a fixed alpha, so
    // transparency does not create extra colours.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The bound is tested between rows, so the result can exceed it: 999 colours before a row of
    // 420 new ones give 1419.
    for (int y = 0; y < rgb.height() && seen.size() < 1000; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            seen.insert(line[x]);
    }
    return seen.size();
}

// Why a page file cannot be read, as on Qt's engine; empty when it can.
QString unreadable(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    return QFileInfo(file).isFile() ? QString() : QStringLiteral("not a file");
}

bool offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace

KWebViewPage::KWebViewPage(orvlite::KWebCore& core, KWebViewHost* host, const KHostOptions& options,
                           const QString& file, const QString& viewId, const QString& docId)
    : m_host(host), m_file(file), m_viewId(viewId), m_docId(docId), m_testMode(options.testMode),
      m_screenshotFile(options.screenshotFile), m_testPage(options.testMode ? options.testPage : QString())
{
    m_idleEnds = !m_testMode && options.devtoolsPort == 0 && (offscreen() || !m_screenshotFile.isEmpty());
    m_page = core.createPage(viewId);
    connect(m_page, &orvlite::KWebPage::sigUncaughtException, this, &KWebViewPage::onUncaught);
    connect(m_page, &orvlite::KWebPage::sigConsoleMessage, this, &KWebViewPage::onConsole);
    connect(m_page, &orvlite::KWebPage::sigSyntaxError, this, [this](const QString& message) {
        end(KPageStatus::LoadFailure, QStringLiteral("the page cannot be loaded: %1").arg(message));
    });
    connect(m_page, &orvlite::KWebPage::sigResourceRefused, this, [this](const QString& path) {
        if (!m_ended)
            print(stderr, QStringLiteral("tessivane-host: %1: warning: cannot serve %2: no file of the page's folder")
                              .arg(m_file, path));
    });
    // A navigation the page cannot make keeps its document: the page goes on.
    connect(m_page, &orvlite::KWebPage::sigDownloadRefused, this, [this](const QString& url) {
        if (!m_ended)
            print(stderr, QStringLiteral("tessivane-host: %1: warning: cannot download %2: a page saves no files, "
                                         "its document stays").arg(m_file, url));
    });
    connect(m_page, &orvlite::KWebPage::sigNavigationRefused, this, [this](const QString& url) {
        if (!m_ended)
            print(stderr, QStringLiteral("tessivane-host: %1: warning: cannot navigate to %2: no document of the "
                                         "page's origin, its document stays").arg(m_file, url));
    });
    // A quiet check the leaving document answered says nothing of the next one.
    connect(m_page->webPage(), &QWebEnginePage::loadStarted, this, [this] { m_idleTurns = 0; });
    // The page's own window.close(), or its target closed by the debugging client.
    connect(m_page->webPage(), &QWebEnginePage::windowCloseRequested, this, [this] {
        endTestsEarly(QStringLiteral("window.close()"));
        end(KPageStatus::Finished);
    });
    // A page asks for no icon it has not named.
    m_page->webPage()->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    m_page->setHostHandler([this](const QString& name, const QJsonArray& arguments, QString* error) {
        return hostCall(name, arguments, error);
    });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &KWebViewPage::onTimeout);
    m_idleCheck.setInterval(20);
    connect(&m_idleCheck, &QTimer::timeout, this, &KWebViewPage::checkIdle);
}

KWebViewPage::~KWebViewPage()
{
    // The view goes before the page it shows. After end() m_view is null and this does nothing.
    delete m_view;
    delete m_page.data();
}

void KWebViewPage::start(const KJSVariant& root, int timeoutSeconds)
{
    m_timeoutSeconds = timeoutSeconds;
    QString reason = unreadable(m_file);
    if (!reason.isEmpty()) {
        end(KPageStatus::LoadFailure, QStringLiteral("cannot read the page: %1").arg(reason));
        return;
    }
    QFile source(m_file);
    if (!m_testPage.isEmpty()) {
        reason = unreadable(m_testPage);
        if (!reason.isEmpty()) {
            end(KPageStatus::LoadFailure, QStringLiteral("cannot read the page %1: %2").arg(m_testPage, reason));
            return;
        }
        // The tests run once the page's own scripts have.
        if (!source.open(QIODevice::ReadOnly)) {
            end(KPageStatus::LoadFailure, QStringLiteral("cannot read the page: %1").arg(source.errorString()));
            return;
        }
        m_page->addScript(QFileInfo(m_file).fileName(), QString::fromUtf8(source.readAll()), true);
    }
    m_page->setRoot(root, m_host->rootMemberNames());
    const QJsonObject settings{{QStringLiteral("viewId"), m_viewId},
                               {QStringLiteral("docId"), m_docId},
                               {QStringLiteral("controls"), QJsonArray::fromStringList(m_host->controlNames())}};
    const QString pageTest = m_testMode ? resourceText(QStringLiteral(":/tessivane-host/js/pagetest.js"))
                                        : QStringLiteral("null");
    m_page->addScript(QStringLiteral("host"),
                      QStringLiteral("(%1\n)({hostApi: %2\n, pageTest: %3\n}, %4);\n")
                          .arg(resourceText(QStringLiteral(":/tessivane-host/js/webhost.js")),
                               resourceText(QStringLiteral(":/tessivane-host/js/hostapi.js")), pageTest,
                               jsonText(settings)));

    m_view = new QWebEngineView;
    m_view->setWindowTitle(QStringLiteral("%1 - tessivane-host").arg(QFileInfo(m_file).fileName()));
    m_view->setPage(m_page->webPage());
    m_view->resize(420, 640);
    m_view->installEventFilter(this);
    m_view->show();

    connect(m_page, &orvlite::KWebPage::sigLoaded, this, [this](bool ok) {
        m_leavesSettle = true;
        if (!ok) {
            // The page may have left for a document of no origin of its own.
            const QUrl now = m_page->webPage()->url();
            QString message = QStringLiteral("cannot load the page");
            if (!now.isEmpty() && !m_page->isOwnOrigin(now))
                message += QStringLiteral(": it left for %1").arg(now.toString());
            end(KPageStatus::LoadFailure, message);
        } else if (m_idleEnds) {
            m_idleCheck.start();
        }
    });
    if (m_timeoutSeconds > 0)
        m_deadline.start(m_timeoutSeconds * 1000);
    m_page->load(m_testPage.isEmpty() ? m_file : m_testPage);
}

bool KWebViewPage::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the window by hand is a normal end. The event is still passed on, so the window
    // closes as usual.
    if (watched == m_view && event->type() == QEvent::Close && !m_ended)
        end(KPageStatus::Finished);
    return QObject::eventFilter(watched, event);
}

QJsonValue KWebViewPage::hostCall(const QString& name, const QJsonArray& arguments, QString* error)
{
    if (m_ended)
        return QJsonValue();
    if (name == QLatin1String("exit")) {
        const double code = arguments.at(0).isUndefined() ? 0 : arguments.at(0).toDouble(-1);
        const int c = std::isfinite(code) && code >= 0 && code <= 255 ? int(code) : 1;
        endTestsEarly(QStringLiteral("host.exit(%1)").arg(c));
        end(c);
    } else if (name == QLatin1String("closeView")) {
        endTestsEarly(QStringLiteral("host.closeView()"));
        end(KPageStatus::Finished);
    } else if (name == QLatin1String("control")) {
        const QVariant answer = m_host->control(arguments.at(0).toString(),
                                                              arguments.at(1).toArray().toVariantList(), error);
        return QJsonValue::fromVariant(answer);
    } else if (name == QLatin1String("testFailed")) {
        print(stdout, QStringLiteral("FAIL %1: %2: %3")
                          .arg(QFileInfo(m_file).fileName(), arguments.at(0).toString(), arguments.at(1).toString()));
    } else if (name == QLatin1String("testsFinished")) {
        m_testsDone = true;
        m_passed = arguments.at(0).toInt();
        m_failed += arguments.at(1).toInt();
        end(m_failed > 0 ? 1 : 0);
    } else if (name == QLatin1String("screenshot")) {
        takeScreenshot(arguments.at(0).toInt());
    } else {
        *error = QStringLiteral("unknown host call %1").arg(name);
    }
    return QJsonValue();
}

// The timer is bound to this object, so a page deleted during the delay gets no call.
void KWebViewPage::takeScreenshot(int id)
{
    // The page has drawn its frame; it reaches the window a moment later.
    QTimer::singleShot(100, this, [this, id] { screenshotTaken(id); });
}

void KWebViewPage::screenshotTaken(int id)
{
    // The page may have ended during the delay, and end() has then dropped the view.
    if (m_ended || !m_view || !m_page)
        return;
    const QImage image = m_view->grab().toImage();
    QString error;
    if (!m_screenshotFile.isEmpty() && !image.save(m_screenshotFile, "PNG"))
        error = QStringLiteral("cannot write the screenshot %1").arg(m_screenshotFile);
    // Once true it stays true, even if a later shot fails. checkIdle() reads it to decide whether
    // a final shot is still needed.
    m_shotWritten = m_shotWritten || (error.isEmpty() && !m_screenshotFile.isEmpty());
    // Id 0 marks the shot that checkIdle() asks for, and its outcome ends the page. Any other id
    // belongs to a request of the page, which goes on and gets the answer, with null in place of
    // an error on success.
    if (id == 0) {
        if (!error.isEmpty())
            end(KPageStatus::LoadFailure, error);
        else {
            print(stdout, QStringLiteral("screenshot written to %1").arg(m_screenshotFile));
            end(KPageStatus::Finished);
        }
        return;
    }
    const QJsonObject result{{QStringLiteral("width"), image.width()},
                             {QStringLiteral("height"), image.height()},
                             {QStringLiteral("colors"), colourCount(image)},
                             {QStringLiteral("file"), m_screenshotFile}};
    m_page->runScript(QStringLiteral("__tessivaneHost.settle(%1, %2, %3)")
                          .arg(id)
                          .arg(jsonText(result), jsonText(error.isEmpty() ? QJsonValue() : QJsonValue(error))));
}

void KWebViewPage::endTestsEarly(const QString& how)
{
    if (!m_testMode || m_testsDone || m_ended)
        return;
    ++m_failed;
    print(stdout, QStringLiteral("FAIL %1: (page): %2").arg(QFileInfo(m_file).fileName(), KPageStatus::endedBeforeTests(how)));
}

void KWebViewPage::onConsole(int level, const QString& message, const QString& source, int line)
{
    // The browser's own note on synchronous requests is about how the module is reached.
    if (message.startsWith(QLatin1String("Synchronous XMLHttpRequest on the main thread is deprecated")))
        return;
    // An uncaught exception is the host's own report, with its place and stack.
    if (level == QWebEnginePage::ErrorMessageLevel && message.startsWith(QLatin1String("Uncaught ")))
        return;
    // The page's console lines come with their place; the browser's own get the place
    // of the page's file it names.
    const QString root = m_page ? m_page->origin() + QLatin1Char('/') : QString();
    const QString file =
        !root.isEmpty() && source.startsWith(root) ? QUrl::fromPercentEncoding(source.mid(root.size()).toUtf8())
                                                   : QString();
    print(level == 0 ? stdout : stderr,
          file.isEmpty() || line <= 0 ? message : QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message));
}

void KWebViewPage::onUncaught(const QString& message)
{
    if (m_ended)
        return;
    // A test run goes on after an exception, but the count makes its exit code 1 when the harness
    // reports.
    if (m_testMode) {
        // The harness takes the page's exceptions once it is there; one before counts alone.
        ++m_failed;
        print(stdout, QStringLiteral("FAIL %1: (page): %2").arg(QFileInfo(m_file).fileName(), message));
        return;
    }
    end(KPageStatus::UncaughtException, QStringLiteral("uncaught exception: %1").arg(message));
}

void KWebViewPage::onTimeout()
{
    if (m_ended || !m_page)
        return;
    // The page runs in another process: one that does not answer a script of nothing in
    // a moment is still running its own.
    m_timeoutProbe = Probing;
    QPointer<KWebViewPage> self(this);
    m_page->evaluate(QStringLiteral("0"), [self](const QVariant&) {
        if (self && self->m_timeoutProbe == Probing) {
            self->m_timeoutProbe = Probed;
            self->timedOut(false);
        }
    });
    QTimer::singleShot(500, this, [this] {
        if (m_timeoutProbe == Probing) {
            m_timeoutProbe = Probed;
            timedOut(true);
        }
    });
}

void KWebViewPage::timedOut(bool runningScript)
{
    if (m_ended)
        return;
    const QString reason =
        m_host->timeoutReason(m_timeoutSeconds, runningScript, pendingWork(runningScript ? 0 : m_timers));
    if (m_testMode && m_page) {
        // The harness fails the running test and the rest; a page that does not even
        // run that any more ends without it.
        m_page->runScript(QStringLiteral("__tessivaneHost.abort(%1)").arg(jsonText(reason)));
        QTimer::singleShot(2000, this, [this, reason] {
            if (!m_ended) {
                ++m_failed;
                print(stdout, QStringLiteral("FAIL %1: (page): %2").arg(QFileInfo(m_file).fileName(), reason));
                end(KPageStatus::TimedOut);
            }
        });
        return;
    }
    end(KPageStatus::TimedOut, reason);
}

QString KWebViewPage::pendingWork(int timers) const
{
    const QString work = m_host->pendingWork(timers, m_page ? m_page->queuedInvocations() : 0);
    // A reload or navigation under way: the next document is owed, whatever the leaving
    // one still says of itself.
    if (!m_page || (!m_page->isLoading() && !m_leaving))
        return work;
    return work.isEmpty() ? QStringLiteral("a document loading") : work + QStringLiteral("; a document loading");
}

void KWebViewPage::checkIdle()
{
    if (m_ended || !m_page || m_idleAsked)
        return;
    m_idleAsked = true;
    m_page->evaluate(QStringLiteral("__tessivaneHost.pending()"), [this](const QVariant& answer) {
        m_idleAsked = false;
        if (m_ended || !m_page)
            return;
        const QVariantMap pending = answer.toMap();
        m_timers = pending.value(QStringLiteral("timers")).toInt();
        // A document whose leaving has begun (a reload, a navigation, a form sent) before
        // its load reached the program is owed its next one as well. What a load under way
        // covers, or the document a load left (the next one, or this one, staying), counts
        // as seen.
        const uint leaves = pending.value(QStringLiteral("leaving")).toUInt();
        if (m_leavesSettle || m_page->isLoading()) {
            m_leavesSeen = leaves;
            m_leavesSettle = false;
        }
        m_leaving = leaves > m_leavesSeen;
        // Two quiet checks in a row: answers already on their way arrive in between.
        const bool idle = pending.value(QStringLiteral("loaded")).toBool() && pendingWork(m_timers).isEmpty();
        m_idleTurns = idle ? m_idleTurns + 1 : 0;
        if (m_idleTurns < 2)
            return;
        m_idleCheck.stop();
        // A page that took its screenshot itself keeps that one.
        if (m_screenshotFile.isEmpty() || m_shotWritten)
            end(KPageStatus::Finished);
        else
            m_page->runScript(QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame(function () {"
                                             " __tessivane.host(\"screenshot\", [0]); }); })"));
    });
}

void KWebViewPage::end(int code, const QString& message)
{
    if (m_ended)
        return;
    // Set before anything else, since the steps below can set off further calls to end().
    m_ended = true;
    m_exitCode = code;
    // In test mode a load failure is reported on stdout as a failed test. Otherwise a message goes
    // to stderr, and an end without one, such as host.exit(), prints nothing.
    if (m_testMode && code == KPageStatus::LoadFailure) {
        ++m_failed;
        print(stdout, QStringLiteral("FAIL %1: (load): %2").arg(QFileInfo(m_file).fileName(), message));
    } else if (!message.isEmpty()) {
        print(stderr, QStringLiteral("tessivane-host: %1: %2").arg(m_file, message));
    }
    m_deadline.stop();
    m_idleCheck.stop();
    if (m_view) {
        // The filter is removed before hiding, and the view is deleted later rather than now,
        // because this may be running inside the view's own close event.
        m_view->removeEventFilter(this);
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    if (m_page)
        m_page->close();
    // Comes last, so the host finds the exit code and counts final and the timers stopped.
    m_host->pageEnded();
}
