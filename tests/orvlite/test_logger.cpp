// The host logger's file: buffered, yet every line is there when it matters.

#include <gtest/gtest.h>

#include <orvlite/kxloggerlite.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace {

const std::wstring kTag = L"t";

QString fileText(const QString& path)
{
    QFile file(path);
    // Text mode: the log is a text file, with CRLF line ends on Windows.
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

class Logger : public ::testing::Test
{
protected:
    void TearDown() override { KxLoggerLite::setLogFile(QString()); }
    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }
    QTemporaryDir folder;
};

TEST_F(Logger, AWarningBringsItsLineAndTheOnesBeforeItToTheFileAtOnce)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("a.log")));
    KxLoggerLite::writeInfo(kTag, L"first");
    KxLoggerLite::writeWarning(kTag, L"second \u00e9");
    const QString text = fileText(path("a.log"));
    const int first = text.indexOf(QStringLiteral(" INFO [t] first\n"));
    const int second = text.indexOf(QStringLiteral(" WARN [t] second \u00e9\n"));
    EXPECT_GE(first, 0) << qPrintable(text);
    EXPECT_GT(second, first) << qPrintable(text);
}

TEST_F(Logger, InfoLinesReachTheFileWithoutAnyFurtherLine)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("b.log")));
    KxLoggerLite::writeInfo(kTag, L"waiting");
    // Flushed about once a second; the bound only keeps a broken flusher from hanging.
    QElapsedTimer clock;
    clock.start();
    while (!fileText(path("b.log")).contains(QStringLiteral("waiting")) && clock.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_TRUE(fileText(path("b.log")).contains(QStringLiteral(" INFO [t] waiting\n")));
}

TEST_F(Logger, ChangingTheFileWritesTheOldOnesLinesFirst)
{
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("one.log")));
    KxLoggerLite::writeInfo(kTag, L"to one");
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("two.log")));
    KxLoggerLite::writeInfo(kTag, L"to two");
    KxLoggerLite::setLogFile(QString());
    KxLoggerLite::writeInfo(kTag, L"to none");
    EXPECT_TRUE(fileText(path("one.log")).endsWith(QStringLiteral(" INFO [t] to one\n")));
    EXPECT_TRUE(fileText(path("two.log")).endsWith(QStringLiteral(" INFO [t] to two\n")));
}

TEST_F(Logger, AFileThatCannotBeOpenedIsReportedAndGetsNoLines)
{
    EXPECT_FALSE(KxLoggerLite::setLogFile(path("missing/x.log")));
    KxLoggerLite::writeWarning(kTag, L"nowhere");
    EXPECT_FALSE(QFile::exists(path("missing/x.log")));
}

TEST_F(Logger, TheLastLinesAreWrittenWhenTheProgramEnds)
{
    // The child runs the test afresh (a forked copy would lack the flusher thread it
    // knows of), so the file is one both find: beside the test program.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/logger-exit.log");
    QFile::remove(file);
    EXPECT_EXIT(
        {
            KxLoggerLite::setLogFile(file);
            KxLoggerLite::writeInfo(kTag, L"last words");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fileText(file).endsWith(QStringLiteral(" INFO [t] last words\n"))) << qPrintable(fileText(file));
}

TEST_F(Logger, SinksGetEveryLineWithOrWithoutAFile)
{
    QStringList seen;
    const int handle = KxLoggerLite::addSink([&seen](KxLoggerLite::Level level, const QString& tag, const QString& line) {
        seen.append(QStringLiteral("%1 %2 %3").arg(level == KxLoggerLite::Info ? "I" : "W", tag, line));
    });
    KxLoggerLite::writeInfo(kTag, L"plain");
    ASSERT_TRUE(KxLoggerLite::setLogFile(path("c.log")));
    KxLoggerLite::writeWarning(kTag, L"filed");
    KxLoggerLite::removeSink(handle);
    KxLoggerLite::writeInfo(kTag, L"unseen");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("I t plain"), QStringLiteral("W t filed")}));
}

} // namespace
