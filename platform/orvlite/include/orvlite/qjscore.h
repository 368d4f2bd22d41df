#pragma once

// The host's JavaScript core on a real engine (QJSEngine). One engine per page; a page
// is one web view. Calls from a page carry the page's context; a callback whose page is
// gone is dropped quietly.
//
// How module values reach a page:
// - undefined, null, booleans, numbers, strings as themselves; JSON objects (IJSONValue)
//   as plain objects, arrays (SAFEARRAY of VARIANT) as arrays;
// - extension objects as objects whose members the module resolves on each access: they print
//   as their class ("[object Copilot]", Symbol.toStringTag "Copilot"), list their member
//   table to Object.keys, `in` and for-in, and answer undefined for unknown keys;
// - a call whose handler wrote the error value (non-zero status, error text) throws an
//   Error with that text; an untouched result is undefined.
// And back: undefined → VT_EMPTY, null → VT_NULL, integral numbers in 32-bit range →
// VT_I4, other numbers → VT_R8, dates → their instant as UTC text with its offset
// ("1970-01-01T00:00:00.000Z"), functions → a reference-counted holder (VT_UNKNOWN),
// objects → orvlite::KJsonObject, arrays → SAFEARRAY of VARIANT; cycles are cut to null
// and nesting is bounded.

#include <QHash>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include <map>
#include <memory>

#include "jscore.h"
#include "jspagecore.h"
#include "kcompiler.h"

#if defined(ORVLITE_QJS_BUILD)
#  define ORVLITE_QJS_API ORVLITE_DECL_EXPORT
#else
#  define ORVLITE_QJS_API ORVLITE_DECL_IMPORT
#endif

class QJSEngine;

namespace orvlite {

class KQjsCore;
class KQjsDispatcher;
class KQjsFunction;
class KQjsModuleCall;
class KQjsObjectBridge;
class KQjsValueConverter;

// {3B8F0C51-7A2E-4D61-9C3B-5E0A7D2F1C88}: the holder of a page function.
inline constexpr IID IID_KQjsFunction = {0x3B8F0C51, 0x7A2E, 0x4D61, {0x9C, 0x3B, 0x5E, 0x0A, 0x7D, 0x2F, 0x1C, 0x88}};

// One page: its engine, its calling context, the functions the module holds of it.
class ORVLITE_QJS_API KQjsPage : public QObject
{
    Q_OBJECT
public:
    ~KQjsPage() override;

    qint32 pageId() const { return m_pageId; }
    QString viewId() const { return m_viewId; }
    // The context every call from this page carries: {page id, 0, page id}.
    JSCallContext context() const;
    QJSEngine* engine() const { return m_engine; }
    KQjsCore* core() const { return m_core; }

    // Runs a script; an uncaught exception is reported through sigUncaughtException.
    // Answers false when the script threw.
    bool run(const QString& program, const QString& fileName);
    // Whether the program parses as a page; when not, *error gets the engine's message
    // after its place ("page.js:2: SyntaxError: ..."), and nothing of the program has run.
    bool checkSyntax(const QString& program, const QString& fileName, QString* error);
    // Calls a page function; a throw is reported like an uncaught exception.
    QJSValue callFunction(QJSValue function, const QJSValueList& arguments, bool* threw = nullptr);
    // The same with module values as its arguments; answers whether it threw.
    bool callWithModuleValues(const QJSValue& function, const KJSVariantList& arguments);
    // Reports an uncaught exception: its report (below), then, for an Error, the page's
    // frames of its stack, one "    at NAME (FILE:LINE)" line each.
    void reportException(const QJSValue& error);
    // The same with the page's place it was thrown at, for a value with no stack of its own.
    void reportException(const QJSValue& error, const QString& thrownAt);
    // The one-line report of an uncaught exception, "page.js:12: Error: message": an
    // Error as its text, any other value as JSON (its text when it has no JSON form),
    // after the page's place it was made or thrown at (none when empty).
    // An Error the module's refusal made adds where it was and what did not fit:
    // "page.js:12: Error: empty json obj (in CopilotIpcClient.getGuideContent: argument 1
    // must be an object, got number)".
    QString uncaughtReport(const QJSValue& error, const QString& place) const;
    // The module refused a call with that text: its place, for the report of the Error.
    void noteRefusal(const QString& message, const QString& place);
    static QString describeError(const QJSValue& error);
    // The page's place ("page.js:12") of the innermost page frame running now; empty
    // when none is.
    QString currentPlace() const;

    // Module value to page value and back, by the rules at the top of this file.
    QJSValue toScript(const KJSVariant& value);
    KJSVariant fromScript(const QJSValue& value);

    // The page function behind a holder of this page, or undefined.
    QJSValue functionOf(const KJSVariant& holder) const;
    // How many page functions the module currently holds (stored callbacks, listeners).
    int heldFunctionCount() const { return m_functions.size(); }

    // Makes the object's members globals of the page: properties as getters, methods
    // as functions. Names the object does not know are skipped.
    void exposeMembers(const QJSValue& object, const QStringList& names);

    // The page is closing: calls to it are dropped from now on; deleted later.
    void close();
    bool isClosing() const { return m_closing; }

    // Interleaved, the host's queued work (answers, deferred operations) runs before each
    // of the page's module calls, as for a page in a process of its own: what the page did
    // one statement earlier may have taken effect, and answers may have been bound to the
    // callbacks current then. The module's calls of page functions made by that work run
    // on a later turn, after the page's running script, as queued calls.
    void setInterleaved(bool interleaved) { m_interleaved = interleaved; }
    bool isInterleaved() const { return m_interleaved; }
    // How many of those calls are queued and not yet run.
    int queuedInvocations() const { return m_queued.size(); }

signals:
    void sigUncaughtException(const QString& message);
    void sigClosing();

private:
    friend class KQjsCore;
    friend class KQjsObjectBridge;
    friend class KQjsFunction;
    friend class KQjsModuleCall;
    friend class KQjsValueConverter;
    KQjsPage(KQjsCore* core, qint32 pageId, const QString& viewId);

    KJSVariant holdFunction(const QJSValue& function);
    // Around each module call of an interleaved page (its members' gets, calls and sets):
    // the host's queued work first, when the page is between two of its own statements.
    void enterModuleCall();
    void leaveModuleCall() { --m_moduleDepth; }
    // The module calls a page function: now, or queued while the host's work runs
    // between the page's calls. Answers whether it threw (a queued call does not).
    bool invokeFromModule(const KQjsFunction* holder, const QJSValue& function, const KJSVariantList& arguments);
    void runQueued();
    // The queued calls of the function that has this serial: how many; they go (its owner
    // is gone).
    int queuedCalls(quint64 serial) const;
    void cancelQueued(quint64 serial);
    void dropFunction(KQjsFunction* function);
    // A page object is gone while the engine runs: its object's reference goes from the
    // event loop (or with the page), not from inside the collector.
    void deferRelease(IJSExtentionObject* object);
    void releaseDeferred();

    KQjsCore* m_core;
    qint32 m_pageId;
    QString m_viewId;
    // The last refusal's text and place.
    QString m_refusalMessage;
    QString m_refusalPlace;
    QJSEngine* m_engine = nullptr;
    // The live holders of the page's functions, in any order (each knows its place).
    QVector<KQjsFunction*> m_functions;
    // Process-wide objects keep one wrapper per page, so a page sees one identity. Keyed
    // by the object's IUnknown, the pointer a value carries: a value met again is found
    // without asking the object anything.
    QHash<IUnknown*, QJSValue> m_singletons;
    QVector<IJSExtentionObject*> m_releases;
    bool m_closing = false;
    bool m_interleaved = false;
    bool m_hostWorkRunning = false;
    int m_moduleDepth = 0;
    struct QueuedCall
    {
        quint64 serial; // the holder's (KQjsFunction::serial)
        QJSValue function;
        KJSVariantList arguments;
    };
    QVector<QueuedCall> m_queued;
    quint64 m_nextFunctionSerial = 1;
    // A timer, not a queued call: the host's work run between calls must not run these.
    QTimer* m_queuedTimer = nullptr;
};

// The registry: every page core's own (attaching, completing, class tables).
using KQjsRegistry = KJSPageRegistry;

// The core. Install it with install(); it must outlive every object that keeps an
// event dispatcher it handed out (in a host program: until exit).
class ORVLITE_QJS_API KQjsCore : public IORVJSCore, public IJSFunctionCaller, public IJSClassIdFactory,
                                 public IJSEventDispatcherFactory
{
public:
    KQjsCore();
    virtual ~KQjsCore();
    KQjsCore(const KQjsCore&) = delete;
    KQjsCore& operator=(const KQjsCore&) = delete;

    void install();
    void uninstall();

    IJSFunctionCaller* getFunctionCaller() override { return this; }
    IJSClassIdFactory* getClassIdFactory() override { return this; }
    IJSEventDispatcherFactory* getEventDispatcherFactory() override { return this; }
    IJSRegistry* getRegistry() override { return &m_registry; }

    // Runs the function in the page the context names; dropped (answering 1) when that
    // page or the function's page is gone or closing.
    int callFunction(const JSCallContext* context, const KJSVariant& function, const KJSVariantList& arguments,
                     int flag) override;
    int newClassId(int first, int second) override;
    IJSEventDispatcher* getDispatcher(int classId) override;

    // A new page with its own engine; the core owns it until it is closed.
    KQjsPage* createPage(const QString& viewId);
    // The live, not closing page the context names, or null.
    KQjsPage* pageOf(const JSCallContext* context) const;
    QList<KQjsPage*> pages() const;
    // Deletes every page now (host shutdown).
    void destroyPages();

    KQjsRegistry& registry() { return m_registry; }

private:
    friend class KQjsPage;
    void pageGone(KQjsPage* page);

    KQjsRegistry m_registry;
    int m_nextClassId = 1;
    qint32 m_nextPageId = 1;
    QList<QPointer<KQjsPage>> m_pages;
    std::map<int, std::unique_ptr<KQjsDispatcher>> m_dispatchers;
};

} // namespace orvlite
