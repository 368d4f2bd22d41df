#pragma once

#include <functional>
#include <string>

#include <QString>

#include "orvlite_global.h"

// The host's logger: two levels, a tag and a line. Lines go to the log file the host
// configured (none by default) and to every sink that is installed; a line that goes
// nowhere costs no conversion. File lines are buffered and written on every warning,
// at least once a second (by the next line, or by the application's event loop), when
// the file changes and when the program ends.
class ORVLITE_API KxLoggerLite
{
public:
    enum Level { Info, Warning };
    using Sink = std::function<void(Level level, const QString& tag, const QString& line)>;

    static void writeInfo(const std::wstring& tag, const std::wstring& line);
    static void writeWarning(const std::wstring& tag, const std::wstring& line);

    // An empty path ends file logging. False when the file cannot be opened for
    // appending (its lines are then dropped).
    static bool setLogFile(const QString& path);
    // Returns a handle for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int handle);
};
