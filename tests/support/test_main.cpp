// Every suite runs inside a host application object with the recording core installed,
// as the module always runs inside a host.

#include <gtest/gtest.h>

#include <hostapp/kcoreapplication.h>
#include <orvlite/jscore.h>

#include "recordingcore.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    KCoreApplication app(argc, argv);
    orvlite::SetORVJSCore(&testCore());
    const int status = RUN_ALL_TESTS();
    testCore().reset();
    return status;
}
