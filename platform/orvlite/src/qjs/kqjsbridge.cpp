/*
 * Shows a native extension object to a page's script engine as an object whose members are looked
 * up in a table. The engine's virtual hooks turn a key into a cached function object through
 * entry, and reads, writes and calls of a member then go through the bridge to the native object,
 * with values converted on the way in and out. Reference counts keep the native object alive as
 * long as its page object, while the page itself is only watched, since it may go during a call.
 * Holders of page functions work the other way round, finding their page through the function's
 * engine.
 */
#include "kqjsbridge.h"

#include <QJSEngine>

#include "kqjsconvert.h"

#include <private/qjsvalue_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4identifiertable_p.h>
#include <private/qv4lookup_p.h>
#include <private/qv4mm_p.h>
#include <private/qv4symbol_p.h>

#include <exception>
#include <vector>

namespace orvlite {

KQjsObjectBridge::KQjsObjectBridge(KQjsPage* page, IJSExtentionObject* object) : m_page(page), m_object(object)
{
    // A null object is accepted; the methods that call the object test for it first.
    if (m_object)
        m_object->AddRef();
}

KQjsObjectBridge::~KQjsObjectBridge()
{
    if (m_object)
        m_object->Release();
}

// Ends the bridge's ownership in one of two ways. With a live page and engine, the reference
// passes to the page's deferred list; otherwise the destructor gives it back at once.
void KQjsObjectBridge::release(KQjsObjectBridge* bridge)
{
    KQjsPage* page = bridge->m_page;
    if (page && page->engine() && bridge->m_object) {
        page->deferRelease(bridge->m_object);
        // The reference now belongs to the deferred list, so the pointer is cleared to keep the
        // destructor from releasing it a second time.
        bridge->m_object = nullptr;
    }
    delete bridge;
}

// Needs a page with a live engine and a non-null object, as none of them is tested here.
QV4::ReturnedValue KQjsObjectBridge::pageObject(KQjsPage* page, IJSExtentionObject* object)
{
    QV4::ExecutionEngine* engine = page->engine()->handle();
    // Starting from 0 means that an object which leaves the mark unwritten counts as an ordinary
    // one and gets a new page object each time.
    int mark = 0;
    object->getMark(&mark);
    const bool singleton = mark == 3;
    QV4::ReturnedValue kept;
    // The lookup comes before creation, so a second request for the same process-wide object
    // returns the first page object and === holds between them.
    if (singleton && keptObject(page, object, &kept))
        return kept;
    const QV4::ReturnedValue created = QV4::KQjsModuleObject::create(engine, new KQjsObjectBridge(page, object));
    if (!singleton)
        return created;
    // The QJSValue is a persistent handle, so the collector cannot take the kept page object while
    // the map holds it. That object's bridge in turn holds a reference to the extension object, so
    // the address used as the map's key cannot be reused by another object meanwhile.
    QJSValue held(engine, created);
    page->m_singletons.insert(object, held);
    return QJSValuePrivate::convertedToValue(engine, held);
}

// Matches by pointer value alone, so the caller must pass the same interface pointer that was used
// as the key. The output is written only when the answer is true.
bool KQjsObjectBridge::keptObject(KQjsPage* page, IUnknown* object, QV4::ReturnedValue* out)
{
    const auto kept = page->m_singletons.constFind(object);
    if (kept == page->m_singletons.constEnd())
        return false;
    *out = QJSValuePrivate::convertedToValue(page->engine()->handle(), kept.value());
    return true;
}

// The pointer is borrowed: no reference is added, and it stays good only as long as something else
// keeps the object, such as the page value itself.
IJSExtentionObject* KQjsObjectBridge::extensionOf(const QV4::Value& value)
{
    const QV4::KQjsModuleObject* o = value.as<QV4::KQjsModuleObject>();
    return o && o->d()->bridge ? o->d()->bridge->object() : nullptr;
}

// Once the page is gone there is no registry to ask, and the answer is a default member.
KJSPageMember KQjsObjectBridge::member(const QString& key)
{
    KQjsCore* core = m_page ? m_page->core() : nullptr;
    return core ? pageMember(core->registry(), m_object, key) : KJSPageMember();
}

QVector<QString> KQjsObjectBridge::members()
{
    QVector<QString> names;
    KQjsCore* core = m_page ? m_page->core() : nullptr;
    if (core && m_object) {
        for (const auto& member : pageMembers(core->registry(), m_object))
            names.append(member.first);
    }
    return names;
}

// One module call of an interleaved page, from its start (where the host's work may run
// first) to its answer; nothing for other pages. It watches the page through the bridge's
// own guard (the bridge outlives the call: the page object making it is in use).
class KQjsModuleCall
{
public:
    // The page must be alive here, as it is read without a test. Keeping the guard's address
    // rather than a plain page pointer lets the destructor see whether the page went meanwhile.
    // The interleaved flag is read only once, so enter and leave stay paired even if it changes
    // during the call.
    explicit KQjsModuleCall(const QPointer<KQjsPage>& page) : m_page(page->m_interleaved ? &page : nullptr)
    {
        if (m_page)
            (*m_page)->enterModuleCall();
    }
    ~KQjsModuleCall()
    {
        // The second test reads the guard again: the host's work may have ended the page, and then
        // there is nothing to leave.
        if (m_page && *m_page)
            (*m_page)->leaveModuleCall();
    }
    KQjsModuleCall(const KQjsModuleCall&) = delete;
    KQjsModuleCall& operator=(const KQjsModuleCall&) = delete;

private:
    const QPointer<KQjsPage>* m_page;
};

// Searches the table for the first name whose member has this id, resolving each name in turn.
// Without a match, or without a page, the number itself is the name: id 7 gives "7".
QString KQjsObjectBridge::memberName(int id)
{
    KQjsCore* core = m_page ? m_page->core() : nullptr;
    if (core && m_object) {
        for (const auto& member : pageMembers(core->registry(), m_object)) {
            if (pageMember(core->registry(), m_object, member.first).id == id)
                return member.first;
        }
    }
    return QString::number(id);
}

QV4::ReturnedValue KQjsObjectBridge::answer(QV4::ExecutionEngine* engine, int status, const KJSVariant& result,
                                            const KJSVariant& error)
{
    // The call may have ended the page. Its result and error are then both dropped, since
    // converting a value needs the page.
    if (!m_page)
        return QV4::Encode::undefined();
    QString message;
    if (pageThrows(status, error, &message))
        return engine->throwError(message);
    return KQjsValueConverter(m_page).toValue(result.raw());
}

// Reads a property from the object. The call marker is made before the context is taken and lives
// until the answer has been converted or thrown.
QV4::ReturnedValue KQjsObjectBridge::get(QV4::ExecutionEngine* engine, int id)
{
    if (!m_page || !m_object)
        return QV4::Encode::undefined();
    const KQjsModuleCall inCall(m_page);
    const JSCallContext context = m_page->context();
    KJSVariant hostValue, result, error;
    const int status = m_object->getProperty(&context, id, &hostValue, &result, &error);
    return answer(engine, status, result, error);
}

// Converts the arguments, calls the object, notes the call when it is traced or refused, and then
// answers as get does.
QV4::ReturnedValue KQjsObjectBridge::call(QV4::ExecutionEngine* engine, int id, const QV4::Value* argv, int argc)
{
    if (!m_page || !m_object)
        return QV4::Encode::undefined();
    const KQjsModuleCall inCall(m_page);
    std::vector<KJSVariant> items;
    items.reserve(size_t(qMax(argc, 0)));
    KQjsValueConverter converter(m_page);
    for (int i = 0; i < argc; ++i) {
        items.push_back(converter.fromValue(argv[i]));
        // Converting an argument can run page code. If that throws, the object is never called and
        // the pending exception reaches the page as it is.
        if (engine->hasException)
            return QV4::Encode::undefined(); // the page's own exception, from a getter of an argument
    }
    JSApiArguments args;
    args.count = qint32(items.size());
    // The arguments point into the vector, which must therefore neither grow nor go away before
    // the last use of args below. A call without arguments passes a null pointer and a count of 0.
    args.items = items.empty() ? nullptr : items.data();
    const JSCallContext context = m_page->context();
    KJSVariant hostValue, result, error;
    const int status = m_object->callMethod(&context, id, &args, &result, &hostValue, &error);
    KJSPageTrace* trace = pageTrace();
    QString refusal;
    // Only finds out whether the call was refused; the throw itself comes from answer, after the
    // refusal has been noted.
    const bool refused = pageThrows(status, error, &refusal);
    // Naming the member walks the whole table, so an untraced call that succeeds skips this block.
    if (trace || refused) {
        // What the host reports of the call: its place, and what did not fit when refused.
        KQjsCore* core = m_page ? m_page->core() : nullptr;
        const QString place = notePageCall(trace, refused, core ? &core->registry() : nullptr, m_object,
                                           memberName(id), args, status, result, error);
        // The page is tested again because the call above may have ended it.
        if (refused && m_page)
            m_page->noteRefusal(refusal, place);
    }
    return answer(engine, status, result, error);
}

void KQjsObjectBridge::set(int id, const QV4::Value& value)
{
    // The module registers no setters; a page's write reaches the object and is
    // otherwise ignored, as on a frozen host object.
    if (!m_page || !m_object || id <= 0)
        return;
    const KQjsModuleCall inCall(m_page);
    const JSCallContext context = m_page->context();
    KJSVariant converted = KQjsValueConverter(m_page).fromValue(value);
    // A value whose conversion threw is not passed on; virtualPut sees the pending exception and
    // reports the write as failed.
    if (m_page->engine() && m_page->engine()->handle()->hasException)
        return; // the page's own exception, from a getter of the value
    KJSVariant error;
    // Neither the status nor the error is looked at, so a write the object refuses raises nothing
    // on the page.
    m_object->setProperty(&context, id, &converted, &error);
}

// Besides the public interface, the holder answers an identifier of its own, by which
// KQjsFunction::of tells it from other implementations of IJSPageFunction.
bool KQjsFunction::answers(REFIID riid) const
{
    return riid == IID_KQjsFunction || riid == IID_IJSPageFunction;
}

// Queued calls are found by serial number; with the page gone there are none to count.
int KQjsFunction::queuedCalls()
{
    KQjsPage* owner = page();
    return owner ? owner->queuedCalls(m_serial) : 0;
}

void KQjsFunction::cancelQueuedCalls()
{
    if (KQjsPage* owner = page())
        owner->cancelQueued(m_serial);
}

// Goes from the function to its engine and on to the engine's parent, and gives null as soon as
// one step is missing or the parent is not a KQjsPage.
KQjsPage* KQjsFunction::page() const
{
    // A page's engine is its child; a function its page let go has no engine.
    QV4::ExecutionEngine* v4 = QJSValuePrivate::engine(&m_function);
    QJSEngine* engine = v4 ? v4->jsEngine() : nullptr;
    return engine ? qobject_cast<KQjsPage*>(engine->parent()) : nullptr;
}

KQjsFunction::~KQjsFunction()
{
    // The members still exist while the destructor's body runs, so page() can still reach the
    // engine through m_function.
    if (KQjsPage* owner = page())
        owner->dropFunction(this);
}

KQjsFunction* KQjsFunction::of(const VARIANT& value)
{
    // The cast relies on no other class answering IID_KQjsFunction. Any other value must give null
    // here.
    return static_cast<KQjsFunction*>(interfaceOf(value, IID_KQjsFunction));
}

} // namespace orvlite

namespace QV4 {

DEFINE_OBJECT_VTABLE(KQjsModuleObject);
DEFINE_OBJECT_VTABLE(KQjsMemberFunction);

namespace {

// What a native entry answers when C++ below it throws: the page sees an Error, the
// engine's frames see no exception.
template <class Work>
ReturnedValue barrier(ExecutionEngine* engine, Work work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        return engine->throwError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return engine->throwError(QStringLiteral("unknown exception"));
    }
}

// Gives null for a function of another kind and also for what is no member function at all, such
// as undefined or the class name string.
const KQjsMemberFunction* asMember(const Value& value, int kind)
{
    const KQjsMemberFunction* f = value.as<KQjsMemberFunction>();
    return f && f->d()->kind == kind ? f : nullptr;
}

// The describer is left out, so toString and Symbol.toPrimitive can be read without counting as
// properties of the object.
bool isMember(const Value& value)
{
    const KQjsMemberFunction* f = value.as<KQjsMemberFunction>();
    return f && f->d()->kind != KQjsMemberFunction::Describer;
}

// The member names in table order, each with its descriptor.
struct KQjsMemberKeys final : OwnPropertyKeyIterator
{
    explicit KQjsMemberKeys(QVector<QString> keys) : names(std::move(keys)) {}

    // Walks a list of names taken when the iteration began. A descriptor is built only if the
    // caller wants one, and p serves as scratch space when only the attributes are wanted.
    PropertyKey next(const Object* o, Property* pd, PropertyAttributes* attrs) override
    {
        if (!o || index >= names.size())
            return PropertyKey::invalid();
        Scope scope(o->engine());
        ScopedPropertyKey key(scope, scope.engine->identifierTable->asPropertyKey(names.at(index++)));
        if (pd || attrs) {
            ScopedProperty p(scope);
            const PropertyAttributes a = const_cast<Object*>(o)->getOwnProperty(key, pd ? pd : p);
            if (attrs)
                *attrs = a;
        }
        return key;
    }

    QVector<QString> names;
    int index = 0;
};

} // namespace

// Takes ownership of the bridge, which destroy hands to release.
void Heap::KQjsModuleObject::init(orvlite::KQjsObjectBridge* b)
{
    Object::init();
    bridge = b;
}

void Heap::KQjsModuleObject::destroy()
{
    if (bridge)
        orvlite::KQjsObjectBridge::release(bridge);
    bridge = nullptr;
    Object::destroy();
}

void Heap::KQjsMemberFunction::init(QV4::ExecutionContext* scope, QV4::String* name, const QV4::Object* o,
                                    int memberId, int memberKind)
{
    // The owner is a marked reference: a method the page has stored keeps its module object, and
    // so the bridge, alive after the page drops the object itself.
    owner.set(scope->engine(), static_cast<Heap::KQjsModuleObject*>(o->d()));
    id = memberId;
    kind = memberKind;
    FunctionObject::init(scope, name);
}

ReturnedValue KQjsModuleObject::create(ExecutionEngine* engine, orvlite::KQjsObjectBridge* bridge)
{
    Scope scope(engine);
    // The object is held in a scope before the member map is allocated, because that allocation
    // may start a collection.
    Scoped<KQjsModuleObject> object(scope, engine->memoryManager->allocate<KQjsModuleObject>(bridge));
    ScopedObject members(scope, engine->newObject());
    object->d()->members.set(engine, members->d());
    return object.asReturnedValue();
}

// Resolves a key once and answers from the member map afterwards. What the map holds for a
// property is its getter function, not its value, so values are still read from the object each
// time.
ReturnedValue KQjsModuleObject::entry(PropertyKey key) const
{
    if (!key.isStringOrSymbol())
        return Encode::undefined(); // no member is named by an index
    Heap::Object* map = d()->members;
    // A key stored as undefined is found here too, so a name that was unknown when first asked for
    // stays unknown on this page object.
    const InternalClassEntry found = map->internalClass->find(key);
    if (found.isValid())
        return map->propertyData(found.index)->asReturnedValue();

    Scope scope(engine());
    ScopedValue value(scope);
    orvlite::KQjsObjectBridge* bridge = d()->bridge;
    if (!key.isString()) {
        if (key == scope.engine->symbol_toStringTag()->propertyKey()) {
            // Object.prototype.toString reads this tag, so it prints the class name as well.
            value = scope.engine->newString(bridge ? bridge->className() : QStringLiteral("Object"));
        } else if (key == scope.engine->symbol_toPrimitive()->propertyKey()) {
            ScopedString name(scope, scope.engine->id_toString());
            value = scope.engine->memoryManager->allocate<KQjsMemberFunction>(
                scope.engine->rootContext(), name.getPointer(), this, 0, int(KQjsMemberFunction::Describer));
        }
    } else {
        const QString name = key.toQString();
        const orvlite::KJSPageMember member = bridge ? bridge->member(name) : orvlite::KJSPageMember();
        // The table comes first: a member called toString wins over the describer below.
        if (member.kind == orvlite::KJSPageProperty || member.kind == orvlite::KJSPageMethod) {
            ScopedString functionName(scope, scope.engine->newString(name));
            const int kind = member.kind == orvlite::KJSPageProperty ? KQjsMemberFunction::Getter : KQjsMemberFunction::Method;
            value = scope.engine->memoryManager->allocate<KQjsMemberFunction>(scope.engine->rootContext(),
                                                                             functionName.getPointer(), this,
                                                                             member.id, kind);
        } else if (key == scope.engine->id_toString()->propertyKey()) {
            // Printing as its class: the same describer as Symbol.toPrimitive.
            value = entry(scope.engine->symbol_toPrimitive()->propertyKey());
        }
    }
    ScopedObject members(scope, d()->members);
    ScopedStringOrSymbol name(scope, key.asStringOrSymbol());
    // Misses are stored as well: asking twice for an unknown "foo" reaches the bridge once, at the
    // cost of one slot for each different key.
    members->insertMember(name, value);
    return value->asReturnedValue();
}

// Hands out a property's getter without running it. The describer, the class tag and unknown names
// give undefined.
ReturnedValue KQjsModuleObject::memberFunction(const QString& name) const
{
    Scope scope(engine());
    ScopedString key(scope, scope.engine->newIdentifier(name));
    ScopedValue value(scope, entry(key->toPropertyKey()));
    return isMember(value) ? value->asReturnedValue() : Encode::undefined();
}

ReturnedValue KQjsModuleObject::virtualGet(const Managed* m, PropertyKey id, const Value*, bool* hasProperty)
{
    const auto* o = static_cast<const KQjsModuleObject*>(m);
    Scope scope(o->engine());
    ScopedValue value(scope, o->entry(id));
    // Reading toString gives the describer but reports no property, in agreement with
    // virtualHasProperty.
    if (hasProperty)
        *hasProperty = isMember(value);
    // A getter is run here and its answer returned; a method is returned as a function for the
    // page to call.
    if (const KQjsMemberFunction* getter = asMember(value, KQjsMemberFunction::Getter)) {
        orvlite::KQjsObjectBridge* bridge = o->d()->bridge;
        const int member = getter->d()->id;
        return barrier(scope.engine, [&] { return bridge->get(scope.engine, member); });
    }
    return value->asReturnedValue();
}

// A write to a member, method or property alike, goes to the bridge. The stored function stays in
// the map, so the next read is unaffected.
bool KQjsModuleObject::virtualPut(Managed* m, PropertyKey id, const Value& value, Value* receiver)
{
    auto* o = static_cast<KQjsModuleObject*>(m);
    Scope scope(o->engine());
    ScopedValue entry(scope, o->entry(id));
    if (const KQjsMemberFunction* f = entry->as<KQjsMemberFunction>(); f && isMember(entry)) {
        orvlite::KQjsObjectBridge* bridge = o->d()->bridge;
        const int member = f->d()->id;
        barrier(scope.engine, [&] {
            bridge->set(member, value);
            return Encode::undefined();
        });
        // False only with an exception pending, from converting the value or from C++ code caught
        // by the barrier; other writes count as done.
        return !scope.engine->hasException;
    }
    // A page object that inherits from this one gets what the page writes to it.
    const Object* r = receiver ? receiver->as<Object>() : nullptr;
    // Here the receiver is another object with this one in its prototype chain, so the engine's
    // ordinary write applies.
    if (r && r->d() != o->d())
        return Object::virtualPut(m, id, value, receiver);
    return true; // ignored, as a write of a member is
}

// Members cannot be deleted, which strict code sees as a TypeError. Deleting another key succeeds
// without changing anything.
bool KQjsModuleObject::virtualDeleteProperty(Managed* m, PropertyKey id)
{
    auto* o = static_cast<KQjsModuleObject*>(m);
    Scope scope(o->engine());
    ScopedValue entry(scope, o->entry(id));
    return !isMember(entry);
}

// No prototype is searched, so "toString" in obj is false unless the table has a member of that
// name.
bool KQjsModuleObject::virtualHasProperty(const Managed* m, PropertyKey id)
{
    const auto* o = static_cast<const KQjsModuleObject*>(m);
    Scope scope(o->engine());
    ScopedValue entry(scope, o->entry(id));
    return isMember(entry);
}

PropertyAttributes KQjsModuleObject::virtualGetOwnProperty(const Managed* m, PropertyKey id, Property* p)
{
    const auto* o = static_cast<const KQjsModuleObject*>(m);
    Scope scope(o->engine());
    ScopedValue entry(scope, o->entry(id));
    if (!isMember(entry))
        return Attr_Invalid;
    // Methods as read-only values; properties as getters, so listing reads none.
    const bool getter = asMember(entry, KQjsMemberFunction::Getter);
    if (p) {
        // For an accessor the engine takes the value slot as the getter function; the undefined
        // setter marks it as read-only.
        p->value = entry;
        p->set = Encode::undefined();
    }
    return getter ? PropertyAttributes(Attr_Accessor) : PropertyAttributes(Attr_NotWritable);
}

bool KQjsModuleObject::virtualDefineOwnProperty(Managed*, PropertyKey, const Property*, PropertyAttributes)
{
    return false; // the member table is the object's only property list
}

OwnPropertyKeyIterator* KQjsModuleObject::virtualOwnPropertyKeys(const Object* m, Value* target)
{
    *target = *m;
    orvlite::KQjsObjectBridge* bridge = static_cast<const KQjsModuleObject*>(m)->d()->bridge;
    // The names are copied at this point, and the engine takes over the iterator.
    return new KQjsMemberKeys(bridge ? bridge->members() : QVector<QString>());
}

// Runs when a read site in a script first meets such an object. The generic fallback is installed
// for later reads there and also answers this first one, so each read goes through virtualGet.
ReturnedValue KQjsModuleObject::virtualResolveLookupGetter(const Object* object, ExecutionEngine* engine, Lookup* lookup)
{
    // Nothing of the object is in its internal class: every read asks the object.
    lookup->getter = Lookup::getterFallback;
    return lookup->getter(lookup, engine, *object);
}

// The same for write sites: the fallback leads each write to virtualPut.
bool KQjsModuleObject::virtualResolveLookupSetter(Object* object, ExecutionEngine* engine, Lookup* lookup,
                                                   const Value& value)
{
    lookup->setter = Lookup::setterFallback;
    return lookup->setter(lookup, engine, *object, value);
}

// The this value is ignored, as the function knows its owner: after const f = obj.method, f()
// still calls obj's extension object.
ReturnedValue KQjsMemberFunction::virtualCall(const FunctionObject* f, const Value*, const Value* argv, int argc)
{
    const auto* function = static_cast<const KQjsMemberFunction*>(f);
    ExecutionEngine* engine = function->engine();
    Heap::KQjsModuleObject* owner = function->d()->owner;
    orvlite::KQjsObjectBridge* bridge = owner->bridge;
    const int id = function->d()->id;
    switch (function->d()->kind) {
    case Method:
        return barrier(engine, [&] { return bridge->call(engine, id, argv, argc); });
    // Reached when the page calls the getter itself, for example one taken from a property
    // descriptor.
    case Getter:
        return barrier(engine, [&] { return bridge->get(engine, id); });
    default:
        // The describer ignores its arguments, so a class name of Foo gives "[object Foo]" even
        // where a number is asked for.
        return engine->newString(QStringLiteral("[object %1]").arg(bridge ? bridge->className() : QStringLiteral("Object")))
            ->asReturnedValue();
    }
}

} // namespace QV4
