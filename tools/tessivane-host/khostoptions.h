#pragma once

#include <QString>
#include <QStringList>

// The host program's options, as its command line gives them.
struct KHostOptions
{
    QStringList pages;
    QString scenarioFile;
    QString logFile;
    // The host's trace of requests and answers ("-": stderr); empty: none.
    QString traceFile;
    QString modulePath;
    int timeoutSeconds = 30;
    bool testMode = false;
    // On Qt's engine: the host's queued work runs between a page's module calls, as in a
    // web view.
    bool interleave = false;
    // Pages in a web view (HTML pages, or scripts in an empty document).
    bool web = false;
    QString screenshotFile;
    // With web and testMode: the HTML page each test file runs in.
    QString testPage;
    // With web: the loopback port of Chromium's remote debugging (0: none). Pages then end
    // only by host.exit, host.closeView, or their target closed by the debugging client.
    int devtoolsPort = 0;
};
