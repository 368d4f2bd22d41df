#include <orvlite/kxloggerlite.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <atomic>
#include <limits>
#include <mutex>

namespace {

// Lines for the file are kept in a buffer and written when a warning comes, when the
// buffer grows large, when a line comes a second or more after the last write, when the
// file changes, when the application's event loop runs a second after a line came, and
// when the program ends. The logger has no thread of its own: on Windows the program's
// end kills every other thread wherever it is, and a thread killed while holding the
// logger's lock left the last flush waiting for ever.
constexpr int kFlushBytes = 64 * 1024;
constexpr qint64 kFlushIntervalMs = 1000;

struct LoggerState
{
    std::mutex mutex;
    QFile file;
    QByteArray buffer;
    QMap<int, KxLoggerLite::Sink> sinks;
    int nextHandle = 1;

    // The local time text of the current second; lines of the same second change only
    // its milliseconds.
    qint64 stampSecond = -1;
    QByteArray stampText;
    int stampMillis = -1;

    qint64 lastFlush = 0;
    // The application whose event loop has a flush coming for the buffer's lines.
    QCoreApplication* timerFor = nullptr;
    // Once the program ends, every line is written at once.
    bool ending = false;

    void flushLocked(qint64 now)
    {
        lastFlush = now;
        if (buffer.isEmpty())
            return;
        if (file.isOpen()) {
            file.write(buffer);
            file.flush();
        }
        buffer.clear();
    }

    void appendStamp(qint64 now)
    {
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

    void updateActive();
};

// Whether a line goes anywhere: read before anything else, by every line.
std::atomic<bool> g_active{false};

void LoggerState::updateActive()
{
    g_active.store(file.isOpen() || !sinks.isEmpty(), std::memory_order_release);
}

// Never destroyed: a thread may still write a line while the program ends.
LoggerState& state()
{
    static LoggerState* s = new LoggerState;
    return *s;
}

void flushDue()
{
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.timerFor = nullptr;
    s.flushLocked(QDateTime::currentMSecsSinceEpoch());
}

// The flush a second after the buffer's first line, in the application's event loop: the
// thread that wrote the line may have no event loop of its own.
void flushLater(QCoreApplication* app)
{
    QMetaObject::invokeMethod(
        app, [app] { QTimer::singleShot(int(kFlushIntervalMs), app, &flushDue); }, Qt::QueuedConnection);
}

// Writes what is left when the program ends: the destructor of a static that lives as
// long as the library.
struct FlushAtEnd
{
    FlushAtEnd() { state(); }
    ~FlushAtEnd()
    {
        LoggerState& s = state();
#ifdef _WIN32
        // Here Windows has already ended every other thread, wherever it was: a lock one
        // of them held is never given back, and its half-written lines are better lost
        // than waited for.
        std::unique_lock<std::mutex> lock(s.mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return;
#else
        std::lock_guard<std::mutex> lock(s.mutex);
#endif
        s.ending = true;
        s.flushLocked(QDateTime::currentMSecsSinceEpoch());
    }
} flushAtEnd;

// Appends the text's UTF-8 form, the bytes QString::fromStdWString(text).toUtf8() makes,
// encoded here for text of whole code points; anything else (a lone surrogate, a value
// beyond U+10FFFF, a leading mark) goes through Qt.
void appendUtf8(QByteArray& out, const std::wstring& text)
{
    constexpr bool kWideIsUtf16 = sizeof(wchar_t) == sizeof(char16_t);
    constexpr std::size_t kMostBytes = kWideIsUtf16 ? 3 : 4; // per wide character
    const int at = out.size();
    const std::size_t n = text.size();
    // Qt reads a leading U+FEFF or U+FFFE as a byte-order mark.
    const bool marked = n && (char32_t(text[0]) == 0xFEFF || char32_t(text[0]) == 0xFFFE);
    if (!marked && n <= std::size_t(std::numeric_limits<int>::max() - at) / kMostBytes) {
        out.resize(at + int(n * kMostBytes));
        char* o = out.data() + at;
        std::size_t i = 0;
        for (; i < n; ++i) {
            char32_t c = char32_t(text[i]);
            if (c < 0x80) {
                *o++ = char(c);
                continue;
            }
            if (kWideIsUtf16 && QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(char32_t(text[i + 1])))
                c = QChar::surrogateToUcs4(ushort(c), ushort(text[++i]));
            if (c < 0x800) {
                *o++ = char(0xC0 | (c >> 6));
            } else if (c < 0x10000) {
                if (QChar::isSurrogate(c))
                    break;
                *o++ = char(0xE0 | (c >> 12));
                *o++ = char(0x80 | ((c >> 6) & 0x3F));
            } else if (c <= 0x10FFFF) {
                *o++ = char(0xF0 | (c >> 18));
                *o++ = char(0x80 | ((c >> 12) & 0x3F));
                *o++ = char(0x80 | ((c >> 6) & 0x3F));
            } else {
                break;
            }
            *o++ = char(0x80 | (c & 0x3F));
        }
        if (i == n) {
            out.resize(int(o - out.data()));
            return;
        }
        out.resize(at);
    }
    out += QString::fromStdWString(text).toUtf8();
}

void write(KxLoggerLite::Level level, const std::wstring& tag, const std::wstring& line)
{
    LoggerState& s = state();
    QList<KxLoggerLite::Sink> sinks;
    QCoreApplication* timerApp = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.sinks.isEmpty())
            sinks = s.sinks.values();
        if (s.file.isOpen()) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            s.appendStamp(now);
            s.buffer += level == KxLoggerLite::Info ? " INFO [" : " WARN [";
            appendUtf8(s.buffer, tag);
            s.buffer += "] ";
            appendUtf8(s.buffer, line);
            s.buffer += '\n';
            if (level == KxLoggerLite::Warning || s.buffer.size() >= kFlushBytes || s.ending
                || now - s.lastFlush >= kFlushIntervalMs) {
                s.flushLocked(now);
            } else {
                QCoreApplication* app = QCoreApplication::instance();
                if (app && s.timerFor != app)
                    s.timerFor = timerApp = app;
            }
        }
    }
    if (timerApp)
        flushLater(timerApp);
    if (sinks.isEmpty())
        return;
    // Sinks take the texts as Qt's strings, made only for them.
    const QString tagText = QString::fromStdWString(tag);
    const QString lineText = QString::fromStdWString(line);
    for (const auto& sink : qAsConst(sinks))
        sink(level, tagText, lineText);
}

} // namespace

void KxLoggerLite::writeInfo(const std::wstring& tag, const std::wstring& line)
{
    if (g_active.load(std::memory_order_acquire))
        write(Info, tag, line);
}

void KxLoggerLite::writeWarning(const std::wstring& tag, const std::wstring& line)
{
    if (g_active.load(std::memory_order_acquire))
        write(Warning, tag, line);
}

bool KxLoggerLite::setLogFile(const QString& path)
{
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.flushLocked(QDateTime::currentMSecsSinceEpoch());
    s.file.close();
    if (!path.isEmpty()) {
        s.file.setFileName(path);
        // A file that cannot be opened gets no lines, as before.
        s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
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
