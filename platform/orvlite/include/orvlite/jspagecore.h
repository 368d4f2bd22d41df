#pragma once

// What every JavaScript core of a host shares, whatever engine runs its pages: how objects
// are attached and calls completed, which members a page sees on an object, how a call's
// outcome is presented, how page numbers and dates arrive, and the listeners of an event
// class. A core adds its engine: how values cross and how page functions are called.

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

#include "jscore.h"

namespace orvlite {

// The registry of a page core: the shared member bookkeeping plus how objects reach pages.
class ORVLITE_API KJSPageRegistry : public KJSMemberRegistry
{
public:
    // Stores the user data with setUserData, runs the attach hook, and makes the target
    // hold the object; the reference handed over passes to the target.
    int attachObject(IJSExtentionObject* object, KJSVariant* target, KJSVariant* userData, int flags) override;
    // A by-reference result is replaced by the value it points to.
    int completeCall(const JSCallContext* context, KJSVariant* result, KJSVariant* hostValue) override;
    int resolveMember(JSMemberTable* table, const QString& key) override;

    // The table the last resolveMember ran on: how the host learns an object's class table.
    JSMemberTable* lastResolvedTable() const { return m_lastResolved; }
    void forgetLastResolved() { m_lastResolved = nullptr; }
    int completedCalls() const { return m_completed; }

private:
    JSMemberTable* m_lastResolved = nullptr;
    int m_completed = 0;
};

// What a page sees of a member: nothing, a property (read through its getter) or a method.
enum KJSPageMemberKind : int { KJSPageNoMember = 0, KJSPageProperty = 1, KJSPageMethod = 2 };

struct KJSPageMember
{
    int id = -1;
    int kind = KJSPageNoMember;
};

// The member of the object's class by name.
ORVLITE_API KJSPageMember pageMember(KJSPageRegistry& registry, IJSExtentionObject* object, const QString& key);
// Every member of the object's class a page can use, each name once, in table order.
ORVLITE_API QVector<QPair<QString, int>> pageMembers(KJSPageRegistry& registry, IJSExtentionObject* object);
// The object's class as a page author knows it: its implementation's type name without
// namespaces and without the module's "KJObj" prefix ("Copilot"); "Object" when unknown.
ORVLITE_API QString pageClassName(IJSExtentionObject* object);

// A call's outcome: a handler that wrote the error value (non-zero status and an error)
// makes the page call throw an Error with that text; answers whether it throws.
ORVLITE_API bool pageThrows(int status, const KJSVariant& error, QString* message);
// The object behind a value (also one by reference) that answers the interface, or null;
// no reference is kept (the value holds the object). How a core finds its own holders.
ORVLITE_API IUnknown* interfaceOf(const VARIANT& value, REFIID iid);
// Process-wide objects keep one page object per page, so a page sees one identity.
ORVLITE_API bool isProcessWide(IJSExtentionObject* object);

// A page number as the module receives it: integral numbers in 32-bit range (not -0) as
// VT_I4, every other number as VT_R8.
ORVLITE_API KJSVariant numberFromPage(double value);
// A page Date as the module receives it (milliseconds since the epoch): its instant in
// UTC as ISO text, so it reads the same on every machine; an invalid date as "".
ORVLITE_API KJSVariant dateFromPage(double msecsSinceEpoch);

// What a host may follow of its pages' traffic with the module (tessivane-host's --trace):
// every core calls it on the page's thread. None is set by default; the host sets one
// before its pages run and clears it after.
// A page's call of a module object's method, with what the method answered.
struct KJSPageCall
{
    QString className;
    QString method;
    // The member's entry (its parameters); null when the name is no method.
    const JSMemberInfo* member = nullptr;
    const KJSVariant* arguments = nullptr;
    int count = 0;
    int status = 0;
    const KJSVariant* result = nullptr;
    const KJSVariant* error = nullptr;
};

class ORVLITE_API KJSPageTrace
{
public:
    virtual ~KJSPageTrace() = default;
    virtual void pageCalled(const KJSPageCall& call) = 0;
    // The module had a page function run: kind "callback" (a callback the module called) or
    // "listener" (an event's listener).
    virtual void functionRun(const char* kind, const KJSVariantList& arguments) = 0;
    // An event dispatched to the pages' listeners.
    virtual void eventDispatched(const QString& eventName, const KJSVariantList& arguments) = 0;
};
ORVLITE_API void setPageTrace(KJSPageTrace* trace);
ORVLITE_API KJSPageTrace* pageTrace();
// The entry of the object's class member of that name, or null.
ORVLITE_API const JSMemberInfo* pageMemberInfo(KJSPageRegistry& registry, IJSExtentionObject* object,
                                               const QString& name);
// Where a refused call was and what did not fit, for the host's report beside the
// module's own text: "in Copilot.receiveQuestion: argument 1 must be an object, got
// number" (the first argument that does not fit its parameter), or "in
// Copilot.receiveQuestion" when every one fits.
ORVLITE_API QString refusalPlace(const KJSPageCall& call);
// After a page's method call that is traced or refused: hands the call to the trace (when
// one is set) and answers the refusal's place for the host's report (empty when the call
// was not refused). Both cores call it, so the record is made in one place.
ORVLITE_API QString notePageCall(KJSPageTrace* trace, bool refused, KJSPageRegistry* registry,
                                 IJSExtentionObject* object, const QString& method,
                                 const JSApiArguments& args, int status, const KJSVariant& result,
                                 const KJSVariant& error);
// The kind of a value the module was given, as a page author names it ("number",
// "object", "function", ...).
ORVLITE_API QString pageValueKind(const KJSVariant& value);

// Nesting bound of converted values, both ways; deeper values are cut to null.
inline constexpr int kPageValueDepth = 64;

// Listeners of one event class, per event name, called in the order they were added
// (a function once per name). A dispatch in a page's context reaches that page's
// listeners; a dispatch in the empty context (from native code) reaches every page's.
// A core says which page a context names and how its page functions compare and run.
class ORVLITE_API KJSListenerDispatcher : public IJSEventDispatcher
{
public:
    int addListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                    KJSVariant* error) override;
    // Without a function, every listener of the name in the caller's page goes.
    int removeListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                       KJSVariant* error) override;
    void dispatch(const QString& eventName, const JSCallContext* context, const KJSVariantList& arguments) override;
    // An array of {name, listeners} in the order the names were first listened to.
    int getAllEventInfo(KJSVariant* result) override;

    void dropPage(qint32 pageId);

protected:
    ~KJSListenerDispatcher() = default;
    // The live page a context names, or 0.
    virtual qint32 pageOf(const JSCallContext* context) const = 0;
    virtual bool isFunction(qint32 pageId, const KJSVariant& value) const = 0;
    virtual bool sameFunction(qint32 pageId, const KJSVariant& a, const KJSVariant& b) const = 0;
    virtual void callListener(qint32 pageId, const KJSVariant& function, const KJSVariantList& arguments) = 0;

private:
    struct Listener
    {
        QString name;
        qint32 pageId;
        KJSVariant function;
    };
    QList<Listener> m_listeners;
};

// A core's page list: the pages still alive, and deleting them all at the core's end.
template <class Page>
QList<Page*> livePages(const QList<QPointer<Page>>& pages)
{
    QList<Page*> out;
    for (const QPointer<Page>& page : pages) {
        if (page)
            out.append(page);
    }
    return out;
}

template <class Page>
void deletePages(QList<QPointer<Page>>& pages)
{
    // Deleting a page may change the list: delete from a copy.
    const QList<QPointer<Page>> copy = pages;
    for (const QPointer<Page>& page : copy)
        delete page.data();
    pages.clear();
}

} // namespace orvlite
