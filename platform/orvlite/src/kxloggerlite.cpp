#include <orvlite/kxloggerlite.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Lines for the file are kept in a buffer and written when a warning comes, when the
// buffer grows large, when the file changes, at least once a second (a flusher thread),
// and when the program ends.
constexpr int kFlushBytes = 64 * 1024;
constexpr auto kFlushInterval = std::chrono::seconds(1);

struct LoggerState
{
    std::mutex mutex;
    QFile file;
    QByteArray buffer;
    QMap<int, KxLoggerLite::Sink> sinks;
    int nextHandle = 1;
    // Whether a line goes anywhere: read before anything is converted.
    std::atomic<bool> active{false};

    // The local time text of the current second; lines of the same second change only
    // its milliseconds.
    qint64 stampSecond = -1;
    QByteArray stampText;
    int stampMillis = -1;

    std::condition_variable wake;
    std::thread flusher;
    bool stopping = false;

    ~LoggerState()
    {
#ifdef _WIN32
        // This runs at process exit, after Windows has ended every other thread: waking
        // the flusher (its condition has a dead waiter) or joining it would wait for ever.
        if (flusher.joinable())
            flusher.detach();
#else
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (flusher.joinable())
            flusher.join();
#endif
        std::lock_guard<std::mutex> lock(mutex);
        flushLocked();
        file.close();
    }

    void flushLocked()
    {
        if (buffer.isEmpty())
            return;
        if (file.isOpen()) {
            file.write(buffer);
            file.flush();
        }
        buffer.clear();
    }

    void appendStamp()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 second = now / 1000;
        if (second != stampSecond) {
            stampText = QDateTime::fromMSecsSinceEpoch(now).toString(Qt::ISODateWithMs).toUtf8();
            stampMillis = stampText.indexOf('.') + 1;
            stampSecond = second;
        }
        if (stampMillis > 0 && stampMillis + 3 <= stampText.size()) {
            const int millis = int(now % 1000);
            stampText[stampMillis] = char('0' + millis / 100);
            stampText[stampMillis + 1] = char('0' + millis / 10 % 10);
            stampText[stampMillis + 2] = char('0' + millis % 10);
        }
        buffer += stampText;
    }

    void updateActive() { active.store(file.isOpen() || !sinks.isEmpty(), std::memory_order_release); }

    void flushEverySecond()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            wake.wait_for(lock, kFlushInterval);
            flushLocked();
        }
    }
};

LoggerState& state()
{
    static LoggerState s;
    return s;
}

void write(KxLoggerLite::Level level, const std::wstring& tag, const std::wstring& line)
{
    LoggerState& s = state();
    if (!s.active.load(std::memory_order_acquire))
        return;
    const QString tagText = QString::fromStdWString(tag);
    const QString lineText = QString::fromStdWString(line);
    QList<KxLoggerLite::Sink> sinks;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.sinks.isEmpty())
            sinks = s.sinks.values();
        if (s.file.isOpen()) {
            s.appendStamp();
            s.buffer += level == KxLoggerLite::Info ? " INFO [" : " WARN [";
            s.buffer += tagText.toUtf8();
            s.buffer += "] ";
            s.buffer += lineText.toUtf8();
            s.buffer += '\n';
            if (level == KxLoggerLite::Warning || s.buffer.size() >= kFlushBytes)
                s.flushLocked();
        }
    }
    for (const auto& sink : qAsConst(sinks))
        sink(level, tagText, lineText);
}

} // namespace

void KxLoggerLite::writeInfo(const std::wstring& tag, const std::wstring& line)
{
    write(Info, tag, line);
}

void KxLoggerLite::writeWarning(const std::wstring& tag, const std::wstring& line)
{
    write(Warning, tag, line);
}

bool KxLoggerLite::setLogFile(const QString& path)
{
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.flushLocked();
    s.file.close();
    if (!path.isEmpty()) {
        s.file.setFileName(path);
        // A file that cannot be opened gets no lines, as before.
        s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        if (s.file.isOpen() && !s.flusher.joinable())
            s.flusher = std::thread([&s] { s.flushEverySecond(); });
    }
    s.updateActive();
    return path.isEmpty() || s.file.isOpen();
}

int KxLoggerLite::addSink(Sink sink)
{
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int handle = s.nextHandle++;
    s.sinks.insert(handle, std::move(sink));
    s.updateActive();
    return handle;
}

void KxLoggerLite::removeSink(int handle)
{
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.remove(handle);
    s.updateActive();
}
