/*
 * Keeps settings in an INI file through QSettings and holds a process-wide application name and
 * version. The shared state is touched only under its mutex and handed out as copies, so threads
 * may mix the setters with reads. The file's path is worked out on first use unless one has been
 * set.
 */
#include <orvlite/kruntime.h>

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace orvlite {

namespace {

struct RuntimeState
{
    QMutex mutex;
    QString configFile;
    QString appName;
    QString version = QStringLiteral("1.0.0");
};

RuntimeState& state()
{
    static RuntimeState s;
    return s;
}

// Takes the mutex itself, and QMutex is not recursive: calling this with the lock held would
// deadlock.
QString configFile()
{
    QMutexLocker lock(&state().mutex);
    // Empty means not set, so setConfigFile() with an empty path brings the default back at the
    // next use.
    if (state().configFile.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        state().configFile = QDir(dir).filePath(QStringLiteral("orvlite/runtime.ini"));
    }
    return state().configFile;
}

} // namespace

QVariant KRuntime::value(const QString& key, const QVariant& defaultValue, const ReadOptions&)
{
    QSettings settings(configFile(), QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

bool KRuntime::setValue(const QString& key, const QVariant& value, const WriteOptions&)
{
    QSettings settings(configFile(), QSettings::IniFormat);
    settings.setValue(key, value);
    // QSettings writes lazily; without sync() the status could be read before the file was
    // touched, hiding a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString KRuntime::pluginPerfix()
{
    return QStringLiteral("plugins/");
}

QString KRuntime::appName()
{
    QMutexLocker lock(&state().mutex);
    // Setting an empty name returns to the one QCoreApplication holds.
    if (!state().appName.isEmpty())
        return state().appName;
    return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

QString KRuntime::version()
{
    QMutexLocker lock(&state().mutex);
    return state().version;
}

void KRuntime::setConfigFile(const QString& path)
{
    QMutexLocker lock(&state().mutex);
    state().configFile = path;
}

void KRuntime::setAppName(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    state().appName = name;
}

void KRuntime::setVersion(const QString& version)
{
    QMutexLocker lock(&state().mutex);
    state().version = version;
}

} // namespace orvlite
