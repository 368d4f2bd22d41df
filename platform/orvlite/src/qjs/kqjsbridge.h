#pragma once

// What stands between a page and one extension object or one page function.
//
// A module object on a page is an object type of the engine's own: its members are the
// object's member table, answered by the object itself on every access (no property of
// it is stored), its methods and getters native functions that call the object without
// any script or meta-object dispatch in between.

#include <QJSValue>
#include <QPointer>
#include <QString>
#include <QVector>

#include <private/qv4functionobject_p.h>
#include <private/qv4object_p.h>

#include <oleauto/kcomobject.h>
#include <orvlite/qjscore.h>

namespace orvlite {

// The C++ side of one page object of an extension object: its page and one reference to
// the object, given back when the page object is collected (or with the engine).
class KQjsObjectBridge
{
public:
    KQjsObjectBridge(KQjsPage* page, IJSExtentionObject* object);
    ~KQjsObjectBridge();
    KQjsObjectBridge(const KQjsObjectBridge&) = delete;
    KQjsObjectBridge& operator=(const KQjsObjectBridge&) = delete;

    IJSExtentionObject* object() const { return m_object; }
    KQjsPage* page() const { return m_page; }

    KJSPageMember member(const QString& key);
    // The names of the object's member table, each once, in table order.
    QVector<QString> members();
    QString className() const { return pageClassName(m_object); }

    // A call's answer by the presentation rules: a written error throws on the engine.
    // The member's name, for a trace (a table lookup: only when tracing).
    QString memberName(int id);
    QV4::ReturnedValue get(QV4::ExecutionEngine* engine, int id);
    QV4::ReturnedValue call(QV4::ExecutionEngine* engine, int id, const QV4::Value* argv, int argc);
    void set(int id, const QV4::Value& value);

    // The page's object of an extension object, as a value of its engine: process-wide
    // objects keep one per page (the same identity each time), others get a new one.
    static QV4::ReturnedValue pageObject(KQjsPage* page, IJSExtentionObject* object);
    // The page object the page keeps for the object behind `object` (a process-wide one),
    // if any: the object answers no QueryInterface and no reference changes hands.
    static bool keptObject(KQjsPage* page, IUnknown* object, QV4::ReturnedValue* out);
    // The extension object behind a page value, or null.
    static IJSExtentionObject* extensionOf(const QV4::Value& value);

    // The page object is gone: the reference goes now, or from the event loop while the
    // engine runs (the collector may be sweeping, and the object's end may run module code).
    static void release(KQjsObjectBridge* bridge);

private:
    QV4::ReturnedValue answer(QV4::ExecutionEngine* engine, int status, const KJSVariant& result,
                              const KJSVariant& error);

    QPointer<KQjsPage> m_page;
    IJSExtentionObject* m_object;
};

// A page function as the module holds it: the holder keeps the function, and its page a
// list of its live holders, which it empties when it goes, so a holder that outlives the
// page keeps nothing of the engine. One allocation per held function, of the smallest
// size: the function's engine names its page, so the holder keeps no pointer to it.
class KQjsFunction : public oleauto::KComObject<IJSPageFunction>
{
public:
    KQjsFunction(const QJSValue& function, int slot, quint64 serial)
        : m_slot(slot), m_function(function), m_serial(serial)
    {
    }

    // The page, or null once it is gone.
    KQjsPage* page() const;
    // The function, or undefined once its page is gone.
    const QJSValue& function() const { return m_function; }
    // Its number in its page, never reused: what a queued call of it is known by.
    quint64 serial() const { return m_serial; }

    // The holder behind a value, or null (no reference added).
    static KQjsFunction* of(const VARIANT& value);

    int STDMETHODCALLTYPE queuedCalls() override;
    void STDMETHODCALLTYPE cancelQueuedCalls() override;

protected:
    bool answers(REFIID riid) const override;

private:
    friend class KQjsPage;
    // The last reference gone: the page forgets the function.
    ~KQjsFunction() override;

    int m_slot; // place in the page's list (first: it fits beside the reference count)
    QJSValue m_function;
    quint64 m_serial;
};

} // namespace orvlite

// The engine's types must live in its namespaces (its declaration macros name them so).
namespace QV4 {
struct KQjsModuleObject;
namespace Heap {

// `members` maps each key the page used to what it names: a method or getter function of
// this object, the describer, the class name (Symbol.toStringTag), or undefined.
#define KQjsModuleObjectMembers(class, Member) \
    Member(class, NoMark, orvlite::KQjsObjectBridge*, bridge) \
    Member(class, Pointer, Object*, members)

DECLARE_HEAP_OBJECT(KQjsModuleObject, Object)
{
    DECLARE_MARKOBJECTS(KQjsModuleObject)
    void init(orvlite::KQjsObjectBridge* b);
    void destroy();
};

#define KQjsMemberFunctionMembers(class, Member) \
    Member(class, Pointer, KQjsModuleObject*, owner) \
    Member(class, NoMark, int, id) \
    Member(class, NoMark, int, kind)

DECLARE_HEAP_OBJECT(KQjsMemberFunction, FunctionObject)
{
    DECLARE_MARKOBJECTS(KQjsMemberFunction)
    void init(QV4::ExecutionContext* scope, QV4::String* name, const QV4::Object* o, int memberId, int memberKind);
};

} // namespace Heap

struct KQjsModuleObject : Object
{
    V4_OBJECT2(KQjsModuleObject, Object)
    V4_NEEDS_DESTROY

    // The page object of an extension object; process-wide objects keep theirs per page.
    static ReturnedValue create(ExecutionEngine* engine, orvlite::KQjsObjectBridge* bridge);
    // What the key names on this object (see the members map above), resolved once.
    ReturnedValue entry(PropertyKey key) const;
    // The functions a page calls for a member: its method, or its getter.
    ReturnedValue memberFunction(const QString& name) const;

    static ReturnedValue virtualGet(const Managed* m, PropertyKey id, const Value* receiver, bool* hasProperty);
    static bool virtualPut(Managed* m, PropertyKey id, const Value& value, Value* receiver);
    static bool virtualDeleteProperty(Managed* m, PropertyKey id);
    static bool virtualHasProperty(const Managed* m, PropertyKey id);
    static PropertyAttributes virtualGetOwnProperty(const Managed* m, PropertyKey id, Property* p);
    static bool virtualDefineOwnProperty(Managed* m, PropertyKey id, const Property* p, PropertyAttributes attrs);
    static OwnPropertyKeyIterator* virtualOwnPropertyKeys(const Object* m, Value* target);
    static ReturnedValue virtualResolveLookupGetter(const Object* object, ExecutionEngine* engine, Lookup* lookup);
    static bool virtualResolveLookupSetter(Object* object, ExecutionEngine* engine, Lookup* lookup, const Value& value);
};

struct KQjsMemberFunction : FunctionObject
{
    V4_OBJECT2(KQjsMemberFunction, FunctionObject)

    enum Kind { Method, Getter, Describer };

    static ReturnedValue virtualCall(const FunctionObject* f, const Value* thisObject, const Value* argv, int argc);
};

} // namespace QV4
