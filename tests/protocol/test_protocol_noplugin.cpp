// Protocol in a process whose add-on folder has no entry plug-in.

#include <QTemporaryDir>

#include <hostapp/klibraries.h>

#include "protocoltestkit.h"

using namespace testkit;

namespace {

// Points the add-on root at an empty folder, makes both protocol calls and expects status 1,
// untouched results and no callback. The fixture adds nothing to its base.
class ProtocolNoPluginTest : public ModuleTest
{
};

TEST_F(ProtocolNoPluginTest, LoadFailureIsLoggedOnceAndCallsReturnOne)
{
    QTemporaryDir emptyInstallation;
    ASSERT_TRUE(emptyInstallation.isValid());
    // This has to precede the first protocol call, because the plug-in is looked for once per
    // process.
    KLibraries::getInstance()->setAddonRoot(emptyInstallation.path());

    LogCapture log;
    IJSExtentionObject* protocol = protocoltest::protocolObject();
    const CallResult accepted = call(protocol, QStringLiteral("isAcceptedProtocol"),
                                     {json({{QStringLiteral("protocolName"), QStringLiteral("privacy")}}), function(1)});
    const CallResult certified = call(protocol, QStringLiteral("isUserCertification"), {function(2)});
    // The root is changed back while the temporary folder still exists, so it does not go on
    // naming a directory that is deleted when the test returns.
    KLibraries::getInstance()->setAddonRoot(QString());

    for (const CallResult* result : {&accepted, &certified}) {
        EXPECT_EQ(result->status, 1);
        EXPECT_TRUE(result->untouched());
        EXPECT_EQ(result->error.vt(), VT_EMPTY);
    }
    // The plug-in is looked for once per process: a repeated run of this test logs nothing.
    static int runs = 0;
    const QStringList initLines = runs++ == 0
                                      ? QStringList{QStringLiteral("function: KCertificationHandle::init, info: load fail")}
                                      : QStringList();
    EXPECT_EQ(log.lines(QStringLiteral("DErazeviVerezoModule")), initLines);
    EXPECT_TRUE(log.lines(QStringLiteral("tessivane")).isEmpty());
    // Draining first gives a queued callback its chance to arrive; otherwise an empty record would
    // prove little.
    drainEvents();
    EXPECT_TRUE(core().calls.empty());
}

} // namespace
