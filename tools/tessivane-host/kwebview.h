#pragma once

// The web-view mode of the host program lives in a plug-in (tessivane-host-web) that the
// program loads only when it is asked for (--web): linked into the program, Qt WebEngine
// would cost every start, an empty page's too. The two sides meet through these
// interfaces only, so neither needs the other's Qt classes.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <orvlite/kjsvariant.h>

struct KHostOptions;

// What the program gives one page in a web view.
class KWebViewHost
{
public:
    virtual ~KWebViewHost() = default;
    virtual QStringList rootMemberNames() const = 0;
    // The scenario's controls, as host.control calls them.
    virtual QStringList controlNames() const = 0;
    virtual QVariant control(const QString& name, const QVariantList& arguments, QString* error) = 0;
    // What keeps a page with that many timers and answers queued to it from being idle
    // (empty: nothing).
    virtual QString pendingWork(int timers, int queuedToPage) const = 0;
    // A time-out's message, for a page that was running script or waited for `pending`.
    virtual QString timeoutReason(int seconds, bool runningScript, const QString& pending) const = 0;
    // The page has ended (once), its exit code set.
    virtual void pageEnded() = 0;
};

// One page in a web view, as the plug-in runs it.
class KWebViewRun
{
public:
    virtual ~KWebViewRun() = default;
    virtual bool ended() const = 0;
    virtual int exitCode() const = 0;
    virtual int passed() const = 0;
    virtual int failed() const = 0;
    // Opens the page with the module's root object; a failure ends the page.
    virtual void start(const KJSVariant& root, int timeoutSeconds) = 0;
};

// The plug-in.
class KWebViews
{
public:
    // Before the application object: the page scheme and the browser's settings.
    virtual void prepareProcess() = 0;
    // Makes the web core the host's JavaScript core.
    virtual void install() = 0;
    virtual KWebViewRun* createPage(KWebViewHost* host, const KHostOptions& options, const QString& file,
                                     const QString& viewId, const QString& docId) = 0;
    // Deletes every page now (host shutdown, before the application object).
    virtual void destroyPages() = 0;

protected:
    ~KWebViews() = default;
};

// The plug-in's one export: answers its process-wide instance.
using KWebViewsEntry = KWebViews* (*)();
#define TESSIVANE_WEB_VIEWS_ENTRY "tessivaneWebViews"
