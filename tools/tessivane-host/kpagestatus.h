#pragma once

#include <QString>

// How a page ended, as the process's exit status for it (a page's own host.exit(N) aside).
struct KPageStatus
{
    enum EndCode { Finished = 0, UncaughtException = 1, LoadFailure = 2, TimedOut = 3 };

    // The failure of a test page that ended itself (host.exit, closing its view) while
    // its tests were not done: the running one and those after it never finished.
    static QString endedBeforeTests(const QString& how)
    {
        return QStringLiteral("%1 ended the page before its tests had finished").arg(how);
    }
};
