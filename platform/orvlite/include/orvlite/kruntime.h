#pragma once

#include <QString>
#include <QVariant>

#include "orvlite_global.h"

namespace orvlite {

struct ReadOptions {};
struct WriteOptions {};

// The host runtime: its persisted configuration store, its name and version.
class ORVLITE_API KRuntime
{
public:
    static QVariant value(const QString& key, const QVariant& defaultValue = QVariant(),
                          const ReadOptions& options = ReadOptions());
    static bool setValue(const QString& key, const QVariant& value, const WriteOptions& options = WriteOptions());
    // Prefix of the keys that add-ons store their items under.
    static QString pluginPerfix();

    static QString appName();
    static QString version();

    // Host side: where the store lives (an INI file; default in the user's config
    // folder), the application's name and version.
    static void setConfigFile(const QString& path);
    static void setAppName(const QString& name);
    static void setVersion(const QString& version);
};

} // namespace orvlite
