#pragma once

// The host's JavaScript core in a real web view (Qt WebEngine). One web page per page;
// the page is served from the "tessivane" URL scheme, so it and its calls share one
// origin, in an off-the-record profile.
//
// How a page reaches the module: a script injected at document creation makes the
// root object's members globals and module objects Proxies; a member call is a
// synchronous prompt of the page, marked and answered here without a dialog (a
// synchronous request to the scheme for the largest calls and answers, or when the page
// can show no dialog), with the presented result (the same rules as on Qt's engine).
// Every call carries a key given to the injected script alone, so the page's own prompts
// and requests cannot pass for it. A property of a process-wide object whose value is a
// process-wide object is read from the host once per document. Page functions stay in
// the page, in a table by id; the module's calls of them run in order, inside the answer when the page is waiting in a
// call of its own, else through runJavaScript. A function whose queued calls the module
// cancels (IJSPageFunction: its owner is gone) leaves the table as the answer of the page's
// call arrives, so its calls queued before it find nothing to run. Module objects cross
// as handles, released when the page drops them or when the page ends.

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <memory>

#include "jscore.h"
#include "jspagecore.h"
#include "kcompiler.h"

#if defined(ORVLITE_WEB_BUILD)
#  define ORVLITE_WEB_API ORVLITE_DECL_EXPORT
#else
#  define ORVLITE_WEB_API ORVLITE_DECL_IMPORT
#endif

class QUrl;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineUrlRequestJob;

namespace orvlite {

class KWebCore;
class KWebDispatcher;
class KWebEnginePage;
class KWebFunction;
class KWebSchemeHandler;

// One page: its web page, its calling context, the handles and functions it holds.
class ORVLITE_WEB_API KWebPage : public QObject
{
    Q_OBJECT
public:
    // A call of the page's `host` channel: its name, its arguments (plain JSON); answers
    // a plain JSON value or sets the error text (the page's call then throws it).
    using HostHandler = std::function<QJsonValue(const QString& name, const QJsonArray& arguments, QString* error)>;

    ~KWebPage() override;

    qint32 pageId() const { return m_pageId; }
    QString viewId() const { return m_viewId; }
    // The context every call from this page carries: {page id, 0, page id}.
    JSCallContext context() const;
    QWebEnginePage* webPage() const { return m_webPage; }
    // The page's origin, "tessivane://p<page id>".
    QString origin() const;
    // Whether the URL is of that origin, whatever path follows.
    bool isOwnOrigin(const QUrl& url) const;

    // The root object whose members the listed names make page globals.
    void setRoot(const KJSVariant& root, const QStringList& globals);
    // A script run at document creation after the core's own, before the page's; or,
    // afterDocument, once the page's document and its scripts are done (before "load").
    void addScript(const QString& name, const QString& source, bool afterDocument = false);
    void setHostHandler(HostHandler handler) { m_hostHandler = std::move(handler); }
    // How synchronous calls travel: by prompt (up to a size, then by request), or always
    // by request (the benchmarks' comparison). Takes effect at the next load().
    enum class CallTransport { Prompt, Request };
    void setCallTransport(CallTransport transport) { m_callTransport = transport; }
    // Opens the page: an HTML file with the files of its folder, or a script file run in
    // an empty document.
    void load(const QString& file);
    // Runs a script in the page after what is already queued for it; evaluate also
    // answers the script's value (not when the page ends first).
    void runScript(const QString& source);
    void evaluate(const QString& source, std::function<void(const QVariant&)> done);

    // How many page functions the module holds (stored callbacks, listeners).
    int heldFunctionCount() const { return m_heldFunctions; }
    // How many module objects the page holds.
    int handleCount() const { return int(m_handles.size()); }
    // How many of the module's calls of page functions are queued to the page and not yet
    // run (answers on their way to their callbacks).
    int queuedInvocations() const { return m_queuedInvocations; }
    // A load (the first, a reload, a navigation) has started and not finished: the page is
    // owed its next document, which has not run its scripts yet.
    bool isLoading() const { return m_loading; }

    // The page is closing: calls to it are dropped from now on; deleted later.
    void close();
    bool isClosing() const { return m_closing; }

signals:
    void sigUncaughtException(const QString& message);
    // A script of the page does not parse: its report ("page.js:2: SyntaxError: ...").
    void sigSyntaxError(const QString& message);
    // A file the page asked for cannot be served (none of the page's folder by that path),
    // by the path it asked for.
    void sigResourceRefused(const QString& path);
    // The page's console (0 info, 1 warning, 2 error).
    void sigConsoleMessage(int level, const QString& message, const QString& source, int line);
    // A load has finished (ok false: the page has no document of its own now). A load
    // that fails while the page's document stays (a download, a refused or aborted
    // navigation) leaves that one, ok: the page goes on.
    void sigLoaded(bool ok);
    // The page's navigation led to a file to save (refused: the page stays), or out of the
    // page's origin (refused: the page stays), by the URL (its path for the page's own).
    void sigDownloadRefused(const QString& url);
    void sigNavigationRefused(const QString& url);
    void sigClosing();

private:
    friend class KWebCore;
    friend class KWebDispatcher;
    friend class KWebEnginePage;
    friend class KWebFunction;
    friend class KWebSchemeHandler;
    friend class KWebValues;
    KWebPage(KWebCore* core, qint32 pageId, const QString& viewId, QWebEngineProfile* profile);

    // Answers one request of the page to the scheme.
    void serve(QWebEngineUrlRequestJob* job);
    // A call by prompt from the frame of that origin; false: refused (the page's prompt
    // answers null).
    bool answerPrompt(const QUrl& securityOrigin, const QString& text, QString* result);
    // A call's text from that origin, either transport; false: refused (admitsCall).
    bool answerText(const QUrl& origin, const QByteArray& text, QByteArray* answer);
    // Whether a call may reach the module, whatever carried it: it comes from the page's
    // own origin (not another page's, not an opaque one: as the transport has it, a
    // request's initiator or a prompt's security origin), carries the key the bridge of the
    // page's main document was given ("t"), and the number of that document ("n"; an
    // "init", the first call of a new document, has none yet). Frames get no bridge: a
    // frame, of the page's origin or not, and an ended document call nothing. Every call
    // transport asks this (through answerText), and refuses the call when it answers false.
    bool admitsCall(const QUrl& origin, const QJsonObject& call) const;
    QByteArray answerCall(const QJsonObject& call);
    // A new main document: what the module held for the previous one ends with it, as
    // with a closed page.
    void newDocument();
    QByteArray documentFor(const QString& path, QByteArray* mime, bool* found) const;
    // A module call of a page function: inside the open call's answer, or queued.
    // false when its document is gone (as for a closed page).
    bool invoke(const KWebFunction* function, const KJSVariantList& arguments);
    void functionReleased(quint64 functionId, quint32 document);
    // The function's calls queued to the page and not yet run: how many; dropped (its
    // owner is gone).
    int queuedCalls(quint64 functionId, quint32 document) const;
    void cancelCalls(quint64 functionId, quint32 document);
    quint32 document() const { return m_document; }
    void flushDrops();
    void installScripts();
    // A load failed: whether the page's document is still there decides what it was.
    void loadFailed();
    // A URL as the warnings name it: the path within the page's origin, else cut short.
    QString shownUrl(const QUrl& url) const;

    // A module object for the page: a handle (one per process-wide object), its class's
    // members the first time the document meets the class.
    QJsonValue objectWire(IJSExtentionObject* object);
    IJSExtentionObject* objectOf(int handle) const;
    void releaseHandle(int handle);
    void releaseHandles();

    KWebCore* m_core;
    qint32 m_pageId;
    QString m_viewId;
    QWebEnginePage* m_webPage = nullptr;
    QString m_file;
    bool m_scriptPage = false;
    KJSVariant m_root;
    QStringList m_globals;
    QVector<QPair<QString, QString>> m_scripts;
    QVector<QPair<QString, QString>> m_scriptsAfter;
    HostHandler m_hostHandler;
    CallTransport m_callTransport = CallTransport::Prompt;
    QString m_callKey; // what the bridge's calls carry, new at every load
    // The page's documents in turn; the module's holdings and the page's ids carry it.
    quint32 m_document = 0;
    QByteArray m_heldAnswer; // an answer too large for the prompt, until its request

    std::map<int, IJSExtentionObject*> m_handles;   // one reference each
    QHash<IJSExtentionObject*, int> m_processWide;  // one handle per process-wide object
    QSet<int> m_classesSent;                        // member lists the document has
    int m_nextHandle = 1;

    int m_heldFunctions = 0;
    QVector<quint64> m_drops;
    bool m_dropsQueued = false;

    // The call the page is waiting in, with the invocations its answer carries.
    bool m_inCall = false;
    QJsonArray m_callInvocations;
    // Functions whose queued calls the page drops as the answer arrives, before running any.
    QJsonArray m_callCancels;
    int m_queuedInvocations = 0;
    // The same by document and function id (a document numbers its functions from 1).
    QHash<QPair<quint32, quint64>, int> m_queuedByFunction;
    bool m_loading = false;
    quint32 m_loadsStarted = 0; // tells a failed load's check from a later load
    bool m_closing = false;
};

// The core. Install it with install(); it must outlive every object that keeps an
// event dispatcher it handed out (in a host program: until exit). Pages need the
// application object; registerScheme() must run before it is made.
class ORVLITE_WEB_API KWebCore : public IORVJSCore, public IJSFunctionCaller, public IJSClassIdFactory,
                                 public IJSEventDispatcherFactory
{
public:
    KWebCore();
    virtual ~KWebCore();
    KWebCore(const KWebCore&) = delete;
    KWebCore& operator=(const KWebCore&) = delete;

    // Registers the page scheme; once per process, before the application object.
    static void registerScheme();
    // Whether a page may load the URL at all: the page scheme, or what stays within the
    // page (data:, blob:, about:). Which page's files it reads is for that page to say.
    static bool isPageScheme(const QUrl& url);

    void install();
    void uninstall();

    IJSFunctionCaller* getFunctionCaller() override { return this; }
    IJSClassIdFactory* getClassIdFactory() override { return this; }
    IJSEventDispatcherFactory* getEventDispatcherFactory() override { return this; }
    IJSRegistry* getRegistry() override { return &m_registry; }

    // Queues the function's call in its page (answering 0); answers 1 when that page or
    // the function's page is gone or closing. Whether the function throws is the page's
    // business: it is reported as the page's uncaught exception.
    int callFunction(const JSCallContext* context, const KJSVariant& function, const KJSVariantList& arguments,
                     int flag) override;
    int newClassId(int first, int second) override;
    IJSEventDispatcher* getDispatcher(int classId) override;

    // A new page with its own web page; the core owns it until it is closed.
    KWebPage* createPage(const QString& viewId);
    // The live, not closing page the context names, or null.
    KWebPage* pageOf(const JSCallContext* context) const;
    KWebPage* page(qint32 pageId) const;
    QList<KWebPage*> pages() const;
    // Deletes every page and the profile now (host shutdown, before the application).
    void destroyPages();

    KJSPageRegistry& registry() { return m_registry; }

private:
    friend class KWebPage;
    void pageGone(KWebPage* page);
    // The page's document is gone: its listeners with it.
    void documentGone(KWebPage* page);
    QWebEngineProfile* profile();

    KJSPageRegistry m_registry;
    int m_nextClassId = 1;
    qint32 m_nextPageId = 1;
    QList<QPointer<KWebPage>> m_pages;
    std::map<int, std::unique_ptr<KWebDispatcher>> m_dispatchers;
    QWebEngineProfile* m_profile = nullptr;
    std::unique_ptr<KWebSchemeHandler> m_scheme;
};

} // namespace orvlite
