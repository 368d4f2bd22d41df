#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "hostapp_global.h"

class QLibrary;

// The host's library registry: loads add-on libraries by name and keeps them. A relative
// add-on folder ("./addons/<name>") is resolved against the host program's own folder,
// never against the current working directory, so a library planted in whatever folder
// the user starts from is never picked up.
class HOSTAPP_API KLibraries : public QObject
{
    Q_OBJECT
public:
    static KLibraries* getInstance();

    // Loads <folder>/<dllName> (platform prefix and suffix added) and keeps it under
    // dllName. True when it is loaded; a library already kept from the same place is
    // not loaded again. dllName must be a bare file name.
    bool loadPluginByDllName(const QString& pluginName, const QString& dllName, const QString& folder);
    // The library kept under dllName, or null. The registry owns it.
    QLibrary* item(const QString& dllName) const;

    // Root against which relative folders are resolved; empty (the default) means the
    // host program's folder. Hosts and tests use it to point at another installation.
    void setAddonRoot(const QString& dir);
    QString addonRoot() const;
    // The path (without platform prefix and suffix) that loadPluginByDllName would try.
    QString resolvePath(const QString& dllName, const QString& folder) const;

private:
    explicit KLibraries(QObject* parent);
    ~KLibraries() override;

    struct Entry
    {
        QLibrary* library = nullptr;
        QString requestedPath;
    };
    void drop(const QString& dllName);

    QHash<QString, Entry> m_entries;
    QString m_addonRoot;
};
