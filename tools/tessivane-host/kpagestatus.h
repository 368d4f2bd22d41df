#pragma once

// How a page ended, as the process's exit status for it (a page's own host.exit(N) aside).
struct KPageStatus
{
    enum EndCode { Finished = 0, UncaughtException = 1, LoadFailure = 2, TimedOut = 3 };
};
