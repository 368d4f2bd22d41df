#include "hostapp/klibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QPointer>

KLibraries* KLibraries::getInstance()
{
    // A child of the application object, so kept libraries are released with it.
    // None without an application object: objects torn down with the application (a
    // session proxy closing itself, say) must not load libraries into a host that is
    // already going.
    static QPointer<KLibraries> instance;
    if (!instance && QCoreApplication::instance())
        instance = new KLibraries(QCoreApplication::instance());
    return instance;
}

KLibraries::KLibraries(QObject* parent) : QObject(parent) {}

KLibraries::~KLibraries()
{
    // Deleting a QLibrary keeps the code mapped: channels and objects made by it may
    // still be in use while the process winds down.
    for (const Entry& entry : qAsConst(m_entries))
        delete entry.library;
}

void KLibraries::setAddonRoot(const QString& dir)
{
    m_addonRoot = dir;
}

QString KLibraries::addonRoot() const
{
    if (!m_addonRoot.isEmpty())
        return m_addonRoot;
    // Without an application there is no program folder, and nothing is loaded.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString KLibraries::resolvePath(const QString& dllName, const QString& folder) const
{
    if (dllName.isEmpty() || dllName.contains(QLatin1Char('/')) || dllName.contains(QLatin1Char('\\'))
        || dllName == QLatin1String("..") || dllName == QLatin1String("."))
        return QString();
    const QString root = addonRoot();
    if (root.isEmpty())
        return QString();
    const QString dir = QDir::isAbsolutePath(folder) ? folder : QDir(root).absoluteFilePath(folder);
    return QDir::cleanPath(QDir(dir).absoluteFilePath(dllName));
}

bool KLibraries::loadPluginByDllName(const QString& pluginName, const QString& dllName, const QString& folder)
{
    Q_UNUSED(pluginName)
    const QString path = resolvePath(dllName, folder);
    if (path.isEmpty())
        return false;

    const auto found = m_entries.constFind(dllName);
    if (found != m_entries.constEnd() && found->requestedPath == path && found->library->isLoaded())
        return true;

    auto* library = new QLibrary(path, this);
    if (!library->load()) {
        delete library;
        // What was kept under this name came from elsewhere; do not hand it out for this request.
        drop(dllName);
        return false;
    }
    drop(dllName);
    m_entries.insert(dllName, Entry{library, path});
    return true;
}

QLibrary* KLibraries::item(const QString& dllName) const
{
    const auto found = m_entries.constFind(dllName);
    return found == m_entries.constEnd() ? nullptr : found->library;
}

void KLibraries::drop(const QString& dllName)
{
    const auto found = m_entries.find(dllName);
    if (found == m_entries.end())
        return;
    delete found->library;
    m_entries.erase(found);
}
