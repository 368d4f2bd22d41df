#include <orvlite/kxloggerlite.h>

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QTextStream>

namespace {

struct LoggerState
{
    QMutex mutex;
    QString path;
    QMap<int, KxLoggerLite::Sink> sinks;
    int nextHandle = 1;
};

LoggerState& state()
{
    static LoggerState s;
    return s;
}

void write(KxLoggerLite::Level level, const std::wstring& tag, const std::wstring& line)
{
    const QString tagText = QString::fromStdWString(tag);
    const QString lineText = QString::fromStdWString(line);
    LoggerState& s = state();
    QList<KxLoggerLite::Sink> sinks;
    QString path;
    {
        QMutexLocker lock(&s.mutex);
        sinks = s.sinks.values();
        path = s.path;
    }
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&file);
            out.setCodec("UTF-8");
            out << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << ' '
                << (level == KxLoggerLite::Info ? "INFO" : "WARN") << " [" << tagText << "] " << lineText << '\n';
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

void KxLoggerLite::setLogFile(const QString& path)
{
    QMutexLocker lock(&state().mutex);
    state().path = path;
}

int KxLoggerLite::addSink(Sink sink)
{
    QMutexLocker lock(&state().mutex);
    const int handle = state().nextHandle++;
    state().sinks.insert(handle, std::move(sink));
    return handle;
}

void KxLoggerLite::removeSink(int handle)
{
    QMutexLocker lock(&state().mutex);
    state().sinks.remove(handle);
}
