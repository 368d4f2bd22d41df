#pragma once

#include <functional>
#include <string>

#include <QString>

#include "orvlite_global.h"

// The host's logger: two levels, a tag and a line. Lines go to the log file the host
// configured (none by default) and to every sink that is installed.
class ORVLITE_API KxLoggerLite
{
public:
    enum Level { Info, Warning };
    using Sink = std::function<void(Level level, const QString& tag, const QString& line)>;

    static void writeInfo(const std::wstring& tag, const std::wstring& line);
    static void writeWarning(const std::wstring& tag, const std::wstring& line);

    static void setLogFile(const QString& path);
    // Returns a handle for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int handle);
};
