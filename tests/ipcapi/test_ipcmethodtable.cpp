// The module's table of IPC methods against what is written from it: README's table and
// the declarations' note on each method. (What the module really sends, row by row, is
// checked on both cores by tests/pages/ipcmethods.test.js.)

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "ipcapi/kipcmethodtable.h"

namespace {

// Reads a file below the source directory that the build passes in as TESSIVANE_SOURCE_DIR. A file
// that cannot be opened gives an empty string, the same as an empty file, so each test asserts
// that the text is not empty before it searches it.
QString sourceText(const char* relative)
{
    QFile file(QStringLiteral(TESSIVANE_SOURCE_DIR "/") + QLatin1String(relative));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// README's table, as the rows make it.
QString markdown()
{
    QString out = QStringLiteral("| object | page method | IPC method | channel |\n|---|---|---|---|\n");
    for (const ipcmethods::Row& row : ipcmethods::kRows) {
        // The inner arg() fills in the quoted method name first; the outer one then puts all four
        // texts in at a single pass. A row whose ipcMethod is null gets the words about the page's
        // `action` instead.
        out += QStringLiteral("| `%1` | `%2` | %3 | %4 |\n")
                   .arg(QLatin1String(row.family), QLatin1String(row.method),
                        row.ipcMethod ? QStringLiteral("\"%1\"").arg(QLatin1String(row.ipcMethod))
                                      : QStringLiteral("the page's `action`"),
                        QLatin1String(row.channel));
    }
    return out;
}

// The begin marker carries its own line end and the end marker has none. The text cut out between
// them therefore starts at the table's header and keeps the newline of its last row, just as
// markdown() makes it.
const QString kBegin = QStringLiteral("<!-- ipc-methods: made from src/ipcapi/kipcmethodtable.h -->\n");
const QString kEnd = QStringLiteral("<!-- /ipc-methods -->");

} // namespace

TEST(IpcMethodTable, ReadmeTableIsMadeFromTheRows)
{
    const QString readme = sourceText("README.md");
    ASSERT_FALSE(readme.isEmpty());
    const int begin = readme.indexOf(kBegin);
    const int end = readme.indexOf(kEnd, begin);
    ASSERT_GE(begin, 0) << "README lacks " << kBegin.toStdString();
    ASSERT_GT(end, begin);
    // The cut starts after the begin marker and stops before the end marker. With begin 100, a
    // marker of 60 characters and end 400, it takes 240 characters from position 160.
    const QString written = readme.mid(begin + kBegin.size(), end - begin - kBegin.size());
    EXPECT_EQ(written.toStdString(), markdown().toStdString())
        << "README's table of IPC methods differs from src/ipcapi/kipcmethodtable.h; the table to put "
           "between its markers is:\n"
        << markdown().toStdString();
}

TEST(IpcMethodTable, EachDeclarationNamesWhatItSends)
{
    const QString types = sourceText("types/tessivane.d.ts");
    ASSERT_FALSE(types.isEmpty());
    for (const ipcmethods::Row& row : ipcmethods::kRows) {
        const std::string where = std::string(row.family) + "." + row.method;
        // The lazy group stops at the first closing brace indented by exactly four spaces, so
        // braces nested deeper stay inside the block. Changing the indentation of the declarations
        // breaks this match.
        const QRegularExpression block(QStringLiteral("\\n    interface %1 \\{\\n(.*?)\\n    \\}\\n")
                                           .arg(QLatin1String(row.family)),
                                       QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch family = block.match(types);
        ASSERT_TRUE(family.hasMatch()) << where << ": no interface " << row.family;
        // The comment right above the member.
        const QRegularExpression member(QStringLiteral("/\\*\\*((?:(?!\\*/).)*)\\*/\\n\\s*%1[(:]")
                                            .arg(QLatin1String(row.method)),
                                        QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch declared = member.match(family.captured(1));
        ASSERT_TRUE(declared.hasMatch()) << where << ": no comment above the member";
        const QString says = row.ipcMethod
                                 ? QStringLiteral("Sends \"%1\" (channel %2)").arg(QLatin1String(row.ipcMethod),
                                                                                  QLatin1String(row.channel))
                                 : QStringLiteral("Sends the IPC method the page names in \"action\" (channel %1)")
                                       .arg(QLatin1String(row.channel));
        // The sentence must stand in the comment word for word, so wrapping it over two lines
        // fails too.
        EXPECT_TRUE(declared.captured(1).contains(says)) << where << ": the comment should say " << says.toStdString();
    }
}
