// The host's library registry resolves add-on folders against the program's folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <hostapp/klibraries.h>

#include "clienttestkit.h"

using namespace clienttest;

namespace {

// The working directory belongs to the whole process, so a test that moves it has to put it back
// for the tests that follow.
class LibraryRegistry : public ClientTest
{
protected:
    void TearDown() override
    {
        QDir::setCurrent(m_startDir);
        ClientTest::TearDown();
    }
    // Read when the fixture is constructed, which is before the test body can change the
    // directory.
    const QString m_startDir = QDir::currentPath();
};

TEST_F(LibraryRegistry, RelativeFolderIsResolvedAgainstTheProgramNotTheWorkingDirectory)
{
    // A broken library planted under the working directory must not be picked up.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(CLIENT_FIXTURE_ROOT "/nodestroy")));
    // Shows that the relative path does reach a library from here; without that bait the test
    // would prove nothing.
    ASSERT_TRUE(QFile::exists(QStringLiteral("addons/pelquist/" SORNAVEL_FILE_NAME)));

    KLibraries* libraries = KLibraries::getInstance();
    ASSERT_TRUE(libraries->loadPluginByDllName("pelquist", "sornavel", "./addons/pelquist"));
    QLibrary* library = libraries->item("sornavel");
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->fileName().startsWith(QCoreApplication::applicationDirPath() + "/addons/pelquist/"))
        << library->fileName().toStdString();
    // The planted library lacks this export, so finding it is a second sign that the program's own
    // copy was loaded.
    EXPECT_NE(library->resolve("DestroyCopilotChannel"), nullptr);
}

TEST_F(LibraryRegistry, AddonRootSelectsAnotherInstallation)
{
    KLibraries* libraries = KLibraries::getInstance();
    useInstallation(Install::NoDestroy);
    ASSERT_TRUE(libraries->loadPluginByDllName("pelquist", "sornavel", "./addons/pelquist"));
    QLibrary* broken = libraries->item("sornavel");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->resolve("DestroyCopilotChannel"), nullptr);
    // An export that does resolve shows that the library loaded, so the null above means a missing
    // export and not a failed load.
    EXPECT_NE(broken->resolve("CreateCopilotSessionChannel"), nullptr);

    useInstallation(Install::Missing);
    EXPECT_FALSE(libraries->loadPluginByDllName("pelquist", "sornavel", "./addons/pelquist"));
    EXPECT_EQ(libraries->item("sornavel"), nullptr) << "a library from elsewhere is not handed out";

    useInstallation(Install::Real);
    ASSERT_TRUE(libraries->loadPluginByDllName("pelquist", "sornavel", "./addons/pelquist"));
    QLibrary* real = libraries->item("sornavel");
    ASSERT_NE(real, nullptr);
    // Loading under the same name and folder succeeds again and must leave the same QLibrary
    // object in place, so pointers already handed out stay usable.
    EXPECT_TRUE(libraries->loadPluginByDllName("pelquist", "sornavel", "./addons/pelquist"));
    EXPECT_EQ(libraries->item("sornavel"), real) << "kept, not loaded again";
}

TEST_F(LibraryRegistry, LibraryNamesMustBeBareFileNames)
{
    KLibraries* libraries = KLibraries::getInstance();
    // Covers a climb to the parent, a subfolder, the bare parent name and a null string; a refused
    // name must also leave no entry behind for item().
    for (const QString& name : {QStringLiteral("../pelquist/sornavel"), QStringLiteral("pelquist/sornavel"),
                               QStringLiteral(".."), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(libraries->loadPluginByDllName("pelquist", name, "./addons/other"));
        EXPECT_EQ(libraries->item(name), nullptr);
    }
}

} // namespace
