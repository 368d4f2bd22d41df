// The host logger's file: buffered, yet every line is there when it matters.

#include <gtest/gtest.h>

#include <orvlite/kxloggerlite.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Writes lines through the process-wide logger, then reads the log file back to check when lines
// become visible, what bytes they hold and what the sinks are given. Each test names a file,
// writes, and opens that file anew for reading while the logger still uses it, so what it sees is
// what has really left the buffer. The logger's file is shared state, so the fixture takes it away
// after each test. The tests of program end write in a child process and let the parent read the
// result.
const std::wstring kTag = L"t";

// A file that cannot be opened gives the same empty text as an empty one, so a caller can poll
// before the file has any content.
QString fileText(const QString& path)
{
    QFile file(path);
    // Text mode: the log is a text file, with CRLF line ends on Windows.
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

class Logger : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed: the logger must let go of the file before
    // the temporary folder is removed, since Windows does not normally delete a file that is open.
    void TearDown() override { KxLoggerLite::setLogFile(QString()); }
    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }
    // A new fixture object is built for each test, so each gets an empty folder and short names
    // cannot meet a file of another test.
    QTemporaryDir folder;
};

TEST_F(Logger, AWarningBringsItsLineAndTheOnesBeforeItToTheFileAtOnce)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("a.log")));
    KxLoggerLite::writeInfo(kTag, L"first");
    KxLoggerLite::writeWarning(kTag, L"second \u00e9");
    // Read with no event loop turn in between, so a delayed write cannot be what brought the first
    // line here.
    const QString text = fileText(path("a.log"));
    const int first = text.indexOf(QStringLiteral(" INFO [t] first\n"));
    const int second = text.indexOf(QStringLiteral(" WARN [t] second \u00e9\n"));
    EXPECT_GE(first, 0) << qPrintable(text);
    // A missing line has index -1, so with first at 0 or more this proves both that the second
    // line is there and that the order was kept.
    EXPECT_GT(second, first) << qPrintable(text);
}

// Written by the application's thread or by one without an event loop of its own.
class LoggerIdle : public Logger, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LoggerIdle, InfoLinesReachTheFileWithoutAnyFurtherLine)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("b.log")));
    // The writing thread has ended before the wait starts, so the delayed write cannot depend on
    // that thread still running.
    if (GetParam())
        std::thread([] { KxLoggerLite::writeInfo(kTag, L"waiting"); }).join();
    else
        KxLoggerLite::writeInfo(kTag, L"waiting");
    // The application's event loop writes it about a second later; the bound only keeps
    // a broken logger from hanging the test.
    QElapsedTimer clock;
    clock.start();
    while (!fileText(path("b.log")).contains(QStringLiteral("waiting")) && clock.elapsed() < 10000) {
        // This is what lets a timer or a queued call of the logger run in this thread. It returns
        // at once when nothing is pending, hence the short sleep after it to keep the loop from
        // spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_TRUE(fileText(path("b.log")).contains(QStringLiteral(" INFO [t] waiting\n")));
}

INSTANTIATE_TEST_SUITE_P(Writer, LoggerIdle, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The suffix becomes part of the test's name, for which GoogleTest
                             // takes letters, digits and underscores.
                             return std::string(info.param ? "OtherThread" : "ApplicationThread");
                         });

TEST_F(Logger, ALineASecondAfterTheLastWriteBringsTheWaitingOnesWithoutAnEventLoop)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("d.log")));
    KxLoggerLite::writeInfo(kTag, L"kept");
    // Just over the second, and sleeping handles no events, so it is the next line's own call that
    // must notice the age of the last write.
    QThread::msleep(1100);
    KxLoggerLite::writeInfo(kTag, L"later");
    const QString text = fileText(path("d.log"));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" INFO [t] later\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral(" INFO [t] kept\n"))) << qPrintable(text);
}

TEST_F(Logger, LinesPast64KilobytesBringTheWaitingOnesAtOnce)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("f.log")));
    KxLoggerLite::writeInfo(kTag, L"small");
    EXPECT_EQ(fileText(path("f.log")), QString()); // kept until more is waiting
    // The text alone is 65536 characters; with its stamp and tag, and the line already waiting,
    // the total is past 64 KB although both lines are mere infos.
    KxLoggerLite::writeInfo(kTag, std::wstring(64 * 1024, L'x'));
    const QString text = fileText(path("f.log"));
    EXPECT_TRUE(text.contains(QStringLiteral(" INFO [t] small\n"))) << text.size();
    EXPECT_TRUE(text.endsWith(QString(64 * 1024, QLatin1Char('x')) + QLatin1Char('\n'))) << text.size();
}

// Each line starts with the local time it was written, to the millisecond (lines of one
// second share the text of their second and differ in its milliseconds).
TEST_F(Logger, EachLineIsStampedWithItsLocalTimeInMilliseconds)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("g.log")));
    // For each line, the clock just before and just after the call; the stamp must lie between the
    // two.
    QList<QPair<qint64, qint64>> spans;
    for (int i = 0; i < 40; ++i) {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // Warnings are used because they are in the file at once, so the reading below needs no
        // wait.
        KxLoggerLite::writeWarning(kTag, L"stamped");
        spans.append({before, QDateTime::currentMSecsSinceEpoch()});
        // Less than a millisecond: 40 lines take at least 28 ms, so neighbours usually share their
        // second and sometimes their millisecond.
        QThread::usleep(700);
    }
    const QStringList lines = fileText(path("g.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), spans.size());
    for (int i = 0; i < lines.size(); ++i) {
        // Without the marker the index is -1 and left() gives the whole line, which then fails to
        // parse as a time.
        const QString stamp = lines[i].left(lines[i].indexOf(QLatin1String(" WARN [")));
        const QDateTime time = QDateTime::fromString(stamp, Qt::ISODateWithMs);
        ASSERT_TRUE(time.isValid()) << qPrintable(lines[i]);
        // Text without a zone suffix parses as local time; a trailing Z or an offset would give
        // another time spec.
        EXPECT_EQ(time.timeSpec(), Qt::LocalTime) << qPrintable(stamp);
        EXPECT_GE(time.toMSecsSinceEpoch(), spans[i].first) << qPrintable(stamp);
        EXPECT_LE(time.toMSecsSinceEpoch(), spans[i].second) << qPrintable(stamp);
    }
}

TEST_F(Logger, ChangingTheFileWritesTheOldOnesLinesFirst)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("one.log")));
    KxLoggerLite::writeInfo(kTag, L"to one");
    // The info line above is still waiting here, so the switch itself has to write it, and to the
    // old file.
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("two.log")));
    KxLoggerLite::writeInfo(kTag, L"to two");
    KxLoggerLite::setLogFile(QString());
    // With no file set this line must vanish; were it kept or sent to the last file, the second
    // check below would not find "to two" at the end.
    KxLoggerLite::writeInfo(kTag, L"to none");
    EXPECT_TRUE(fileText(path("one.log")).endsWith(QStringLiteral(" INFO [t] to one\n")));
    EXPECT_TRUE(fileText(path("two.log")).endsWith(QStringLiteral(" INFO [t] to two\n")));
}

TEST_F(Logger, AFileThatCannotBeOpenedIsReportedAndGetsNoLines)
{
    EXPECT_FALSE(KxLoggerLite::setLogFile(path("missing/x.log")));
    // A warning, because it would be written at once if there were any file to take it.
    KxLoggerLite::writeWarning(kTag, L"nowhere");
    EXPECT_FALSE(QFile::exists(path("missing/x.log")));
}

TEST_F(Logger, TheLastLinesAreWrittenWhenTheProgramEnds)
{
    // The child runs the test afresh, as it must on Windows, so the file is one both find:
    // beside the test program.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/logger-exit.log");
    // A file left by an earlier run could already end with the expected line and hide that the
    // child wrote nothing.
    QFile::remove(file);
    // An info line followed at once by exit leaves the write to what runs at program end.
    // std::exit runs static destructors and exit handlers but does not unwind this block.
    EXPECT_EXIT(
        {
            KxLoggerLite::setLogFile(file);
            KxLoggerLite::writeInfo(kTag, L"last words");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fileText(file).endsWith(QStringLiteral(" INFO [t] last words\n"))) << qPrintable(fileText(file));
}

#ifdef _WIN32
TEST_F(Logger, TheProgramEndsWhileAnotherThreadWritesLines)
{
    // Windows ends the writer wherever it is, often holding the logger's lock, before the
    // last flush runs: the program must end all the same.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/logger-busy-exit.log");
    QFile::remove(file);
    EXPECT_EXIT(
        {
            KxLoggerLite::setLogFile(file);
            std::thread([] {
                for (;;)
                    KxLoggerLite::writeInfo(kTag, L"busy");
            }).detach();
            QThread::msleep(50);
            KxLoggerLite::writeWarning(kTag, L"ending");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The warning is written at once, before exit, so it is there whatever becomes of the last
    // flush. The other thread may still add lines after it, hence contains and not endsWith.
    EXPECT_TRUE(fileText(file).contains(QStringLiteral(" WARN [t] ending\n")));
}
#endif

// Gives the bytes undecoded, so that a wrong encoding shows as a difference instead of being
// smoothed over by a conversion to QString.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
}

// The file gets the bytes of each wide text that Qt's conversion makes of it, whatever the
// text holds.
TEST_F(Logger, FileLinesHoldTheTextsAsQtEncodesThem)
{
    // wchar_t has 16 bits on Windows and usually 32 elsewhere, and that decides which odd units a
    // wide text can hold.
    const bool wideIsUtf16 = sizeof(wchar_t) == sizeof(char16_t);
    // The explicit length 11 counts the NUL (4 + 1 + 6), which would otherwise end the text. The
    // 70000 characters put the non-ASCII one far behind a long plain run.
    std::vector<std::wstring> texts = {
        L"",
        L"plain %1 text",
        std::wstring(L"zero\0inside", 11),
        L"caf\u00e9 \u20ac \u4e2d \uffff \ufeff inside",
        L"\ufeffleading mark",
        L"\ufffeleading reversed mark",
        std::wstring(70000, L'x') + L"\u00e9",
    };
    if (wideIsUtf16) {
        // These two units are U+1F600, which must become one four-byte sequence and not two of
        // three bytes.
        texts.push_back(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00), L'a'}); // a pair
        texts.push_back(std::wstring{L'a', wchar_t(0xD83D)});                   // lone halves
        texts.push_back(std::wstring{wchar_t(0xDE00), L'a'});
    } else {
        texts.push_back(std::wstring{wchar_t(0x1F600), wchar_t(0x10FFFF), L'a'});
        texts.push_back(std::wstring{L'a', wchar_t(0xD83D)});
        // One past the last Unicode code point, 0x10FFFF; the line must still match what Qt makes
        // of it.
        texts.push_back(std::wstring{wchar_t(0x110000), L'a'});
        texts.push_back(std::wstring{wchar_t(-1), L'a'});
    }
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("e.log")));
    QByteArray expected;
    for (const std::wstring& text : texts) {
        // The tag is converted too, so it gets a non-ASCII first character and up to eight units
        // of the text, among them the NUL or a lone surrogate.
        KxLoggerLite::writeWarning(text.empty() ? kTag : L"\u00e9" + text.substr(0, 8), text);
        const QString tag = QString::fromStdWString(text.empty() ? kTag : L"\u00e9" + text.substr(0, 8));
        expected += " WARN [" + tag.toUtf8() + "] " + QString::fromStdWString(text).toUtf8() + "\n";
    }
    const QByteArray bytes = fileBytes(path("e.log"));
    // Each line after its time stamp.
    QByteArray lines;
    // No text holds a line feed, so each piece is one line; the empty piece after the last line
    // end is skipped.
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty())
            lines += line.mid(line.indexOf(" WARN [")) + "\n";
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(Logger, SinksGetEveryLineWithOrWithoutAFile)
{
    QStringList seen;
    // The lambda refers to the local list, so the sink has to be removed before that list goes out
    // of scope.
    const int handle = KxLoggerLite::addSink([&seen](KxLoggerLite::Level level, const QString& tag, const QString& line) {
        seen.append(QStringLiteral("%1 %2 %3").arg(level == KxLoggerLite::Info ? "I" : "W", tag, line));
    });
    KxLoggerLite::writeInfo(kTag, L"plain");
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("c.log")));
    KxLoggerLite::writeWarning(kTag, L"filed");
    KxLoggerLite::removeSink(handle);
    KxLoggerLite::writeInfo(kTag, L"unseen");
    // The line a sink gets is the bare text, without stamp or level, and it comes in the order of
    // writing whether or not a file is set.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("I t plain"), QStringLiteral("W t filed")}));
}

} // namespace
