/*
 * Connects script pages with host objects: it hands objects out, reports what members they have,
 * turns page numbers and dates into variants, words the reason for a refused call and delivers
 * events to listeners. Member queries go through the object's own resolveMember, during which the
 * registry notes the table used; the queries then read that noted table, so the lookup has to come
 * first. Listeners sit in one ordered list, told apart by page id, event name and function, and a
 * page is checked again just before its function runs. A trace pointer, when set, is told of each
 * dispatch.
 */
#include <orvlite/jspagecore.h>
#include <orvlite/jsonvalue.h>
#include <orvlite/kjsonobject.h>

#include <QDateTime>
#include <QSet>

#include <orvlite/kcompiler.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <typeinfo>

namespace orvlite {

// Takes over the caller's reference to the object whether or not a target is given, so the caller
// must not release it afterwards. User data is set before onAttach runs, so the hook can already
// use it. Returns 0 when the target received the object, else 1.
int KJSPageRegistry::attachObject(IJSExtentionObject* object, KJSVariant* target, KJSVariant* userData, int)
{
    if (!object)
        return 1;
    object->setUserData(userData);
    object->onAttach();
    if (!target) {
        // Nobody receives the object: the reference handed over goes back.
        object->Release();
        return 1;
    }
    *target = KJSVariant::adoptUnknown(object); // the reference handed over
    return 0;
}

// Replaces a by-reference result with a copy of the value it points to, so the result no longer
// depends on that storage. The copy is made before the result's type is reset, and a null pointer
// gives an empty result.
int KJSPageRegistry::completeCall(const JSCallContext*, KJSVariant* result, KJSVariant*)
{
    ++m_completed;
    if (result && result->vt() == (VT_BYREF | VT_VARIANT)) {
        const VARIANT* pointed = result->raw().pvarVal;
        KJSVariant value = pointed ? KJSVariant(*pointed) : KJSVariant();
        result->raw().vt = VT_EMPTY; // the pointed value is not ours to clear
        *result = value;
    }
    return 0;
}

int KJSPageRegistry::resolveMember(JSMemberTable* table, const QString& key)
{
    // Noted even when the key turns out to be unknown; pageMembers relies on this when it looks up
    // an empty name just to learn the table.
    m_lastResolved = table;
    return KJSMemberRegistry::resolveMember(table, key);
}

namespace {
int kindOf(KJSPageRegistry& registry, JSMemberTable* table, int id)
{
    if (id <= 0 || !table)
        return KJSPageNoMember;
    // The getter is asked for first, so an id that has both a getter and a call entry counts as a
    // property.
    if (registry.findMember(table, id, JSMemberGet))
        return KJSPageProperty;
    if (registry.findMember(table, id, JSMemberCall))
        return KJSPageMethod;
    return KJSPageNoMember;
}
} // namespace

KJSPageMember pageMember(KJSPageRegistry& registry, IJSExtentionObject* object, const QString& key)
{
    KJSPageMember found;
    if (!object)
        return found;
    // The id and the table belong together: kindOf can interpret the id only against the table
    // this lookup has just noted.
    found.id = object->resolveMember(nullptr, key);
    found.kind = kindOf(registry, registry.lastResolvedTable(), found.id);
    return found;
}

QVector<QPair<QString, int>> pageMembers(KJSPageRegistry& registry, IJSExtentionObject* object)
{
    QVector<QPair<QString, int>> out;
    if (!object)
        return out;
    // Resolving any name builds the class's table and tells the registry which it is.
    registry.forgetLastResolved();
    // The id returned is of no interest here; the call is made for the table it leaves in the
    // registry, and the reset before it keeps an earlier class's table from being taken for this
    // one.
    object->resolveMember(nullptr, QString());
    JSMemberTable* table = registry.lastResolvedTable();
    if (!table)
        return out;
    QSet<QString> seen;
    const QVector<JSMemberInfo>& members = table->members();
    for (int i = 0; i < members.size(); ++i) {
        const QString& name = members.at(i).name;
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        // A name answers as its first entry does.
        const int kind = kindOf(registry, table, registry.resolveMember(table, name));
        if (kind != KJSPageNoMember)
            out.append({name, kind});
    }
    return out;
}

// Derives a short class name from the dynamic type. For example "ns::KJObjFile<a::B>" is cut to
// "ns::KJObjFile", then to "KJObjFile", then to "File". Template arguments go first because they
// may hold colons of their own, which would mislead the search for the last one.
QString pageClassName(IJSExtentionObject* object)
{
    if (!object)
        return QStringLiteral("Object");
    QString name = QString::fromStdString(sourceTypeName(typeid(*object)));
    const int templateArguments = name.indexOf(QLatin1Char('<'));
    if (templateArguments >= 0)
        name.truncate(templateArguments);
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    // A name that is exactly "KJObj" stays whole, since removing the prefix would leave nothing.
    if (name.startsWith(QLatin1String("KJObj")) && name.size() > 5)
        name = name.mid(5);
    return name.isEmpty() ? QStringLiteral("Object") : name;
}

// A call throws when it has both a nonzero status and a non-empty error; a status of 1 with an
// empty error does not. The message is written only when the result is true.
bool pageThrows(int status, const KJSVariant& error, QString* message)
{
    if (status == 0 || error.isEmptyOrNull())
        return false;
    if (message) {
        // An error code is shown as eight hex digits, so 5 reads "error 0x00000005". The unsigned
        // cast keeps a negative code from being widened with its sign.
        if (error.vt() == VT_ERROR)
            *message = QStringLiteral("error 0x%1").arg(quint32(error.raw().scode), 8, 16, QLatin1Char('0'));
        else
            *message = error.toText(QString());
    }
    return true;
}

// Returns a borrowed pointer: the caller must not release it, nor use it after the value has let
// go of its object. One by-reference step is followed, and any type but VT_UNKNOWN gives null.
IUnknown* interfaceOf(const VARIANT& value, REFIID iid)
{
    const VARIANT* v = &value;
    if (v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    if (!v || v->vt != VT_UNKNOWN || !v->punkVal)
        return nullptr;
    void* found = nullptr;
    if (FAILED(v->punkVal->QueryInterface(iid, &found)) || !found)
        return nullptr;
    auto* object = static_cast<IUnknown*>(found);
    object->Release(); // the value keeps it alive
    return object;
}

bool isProcessWide(IJSExtentionObject* object)
{
    // Stays 0 for a null object, which therefore does not count as process-wide.
    int mark = 0;
    if (object)
        object->getMark(&mark);
    return mark == 3;
}

// Gives a page's number the narrowest form that keeps it: 3.0 becomes the integer 3, while 3.5 and
// 2147483648.0 stay doubles. Negative zero stays a double too, as an integer would lose its sign.
// The range is tested before the cast, which is undefined for a double outside it.
KJSVariant numberFromPage(double d)
{
    const bool integral = std::isfinite(d) && std::trunc(d) == d && !(d == 0 && std::signbit(d))
        && d >= double(std::numeric_limits<qint32>::min()) && d <= double(std::numeric_limits<qint32>::max());
    return integral ? KJSVariant::fromInt(qint32(d)) : KJSVariant::fromDouble(d);
}

KJSVariant dateFromPage(double msecsSinceEpoch)
{
    // Past what a Date holds (10^8 days either side of 1970) is no time, as NaN is: the
    // empty text, never a cast out of range.
    constexpr double kDateRange = 8.64e15;
    // Written as a negated comparison because NaN fails every comparison; a plain "greater than"
    // test would let it through to the cast.
    if (!(std::abs(msecsSinceEpoch) <= kDateRange))
        return KJSVariant::fromString(QString());
    // The instant in UTC, so it reads the same on every machine.
    return KJSVariant::fromString(
        QDateTime::fromMSecsSinceEpoch(qint64(msecsSinceEpoch), Qt::UTC).toString(Qt::ISODateWithMs));
}

// Returns 1 with an error text for something that is no function, and 0 otherwise. Adding the same
// function again for the same page and event changes nothing, so it still runs once per dispatch;
// another page or event name makes a separate entry.
int KJSListenerDispatcher::addListener(const QString& eventName, const JSCallContext* context,
                                       const KJSVariant& listener, KJSVariant* error)
{
    const qint32 page = pageOf(context);
    if (!page)
        return 0; // a call from no live page has nobody to answer
    if (!isFunction(page, listener)) {
        if (error)
            error->setString(QStringLiteral("listener is not a function"));
        return 1;
    }
    for (const Listener& l : qAsConst(m_listeners)) {
        if (l.pageId == page && l.name == eventName && sameFunction(page, l.function, listener))
            return 0;
    }
    m_listeners.append({eventName, page, listener});
    return 0;
}

int KJSListenerDispatcher::removeListener(const QString& eventName, const JSCallContext* context,
                                          const KJSVariant& listener, KJSVariant*)
{
    const qint32 page = pageOf(context);
    if (!page)
        return 0;
    // Anything that is not a function, such as an omitted argument, removes all of this page's
    // listeners for the event; other pages keep theirs.
    const bool all = !isFunction(page, listener);
    // Runs from the end so that a removal shifts only entries already looked at.
    for (int i = m_listeners.size() - 1; i >= 0; --i) {
        const Listener& l = m_listeners.at(i);
        if (l.pageId == page && l.name == eventName && (all || sameFunction(page, l.function, listener)))
            m_listeners.removeAt(i);
    }
    return 0;
}

namespace {
// Borrowed, never deleted here; null turns tracing off. Whoever sets it must reset it before the
// trace object goes away.
KJSPageTrace* g_pageTrace = nullptr;
} // namespace

// Finds the first entry of that name that is not a property, for use in describing a call. The
// result points at an element of the table's member list rather than a copy, so it is good only
// while that list stays unchanged.
const JSMemberInfo* pageMemberInfo(KJSPageRegistry& registry, IJSExtentionObject* object, const QString& name)
{
    if (!object)
        return nullptr;
    registry.forgetLastResolved();
    object->resolveMember(nullptr, QString());
    JSMemberTable* table = registry.lastResolvedTable();
    if (!table)
        return nullptr;
    for (const JSMemberInfo& member : table->members()) {
        if (!member.isProperty && member.name == name)
            return &member;
    }
    return nullptr;
}

QString pageValueKind(const KJSVariant& value)
{
    const VARIANT* v = &value.raw();
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    // Tested ahead of the switch because VT_ARRAY is a flag joined to the element type: an array
    // of strings would match no case below.
    if (v->vt & VT_ARRAY)
        return QStringLiteral("array");
    // The by-reference flag is masked off, so a reference to an integer is still a number.
    switch (v->vt & ~VARTYPE(VT_BYREF)) {
    case VT_EMPTY:
        return QStringLiteral("undefined");
    case VT_NULL:
        return QStringLiteral("null");
    case VT_BOOL:
        return QStringLiteral("boolean");
    case VT_BSTR:
        return QStringLiteral("string");
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_DECIMAL: case VT_CY:
        return QStringLiteral("number");
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // The order decides for an object that answers to both interfaces: it is reported as a
        // plain object.
        if (interfaceOf(*v, IID_IJSONValue))
            return QStringLiteral("object");
        if (interfaceOf(*v, IID_IJSExtentionObject))
            return QStringLiteral("module object");
        return QStringLiteral("function");
    default:
        return QStringLiteral("value");
    }
}

// Describes a finished call to the trace, if there is one, and returns the refusal text when the
// call was refused, else an empty string. The record holds pointers to the caller's arguments,
// result and error, so a trace must copy what it wants to keep after pageCalled returns.
QString notePageCall(KJSPageTrace* trace, bool refused, KJSPageRegistry* registry,
                     IJSExtentionObject* object, const QString& method, const JSApiArguments& args,
                     int status, const KJSVariant& result, const KJSVariant& error)
{
    KJSPageCall call;
    call.className = pageClassName(object);
    call.method = method;
    // Without a registry the parameters are unknown, and refusalPlace then names just the class
    // and method.
    call.member = registry ? pageMemberInfo(*registry, object, method) : nullptr;
    call.arguments = args.items;
    call.count = args.count;
    call.status = status;
    call.result = &result;
    call.error = &error;
    if (trace)
        trace->pageCalled(call);
    return refused ? refusalPlace(call) : QString();
}

// Names the first argument that does not fit, counting from 1. If "open" of class "File" declares
// a string first and receives 7, the text is "in File.open: argument 1 must be a string, got
// number".
QString refusalPlace(const KJSPageCall& call)
{
    const QString place = QStringLiteral("in %1.%2").arg(call.className, call.method);
    if (!call.member)
        return place;
    // What each kind of parameter takes; a callback's misfit is no refusal (the module
    // drops what it would have answered), so only objects and texts are looked at.
    for (int i = 0; i < call.member->params.size(); ++i) {
        const JSParamSpec& param = call.member->params.at(i);
        // A declared parameter beyond the arguments passed counts as undefined, so a missing
        // string or object is reported as well; call.arguments is never read past call.count.
        const QString kind = i < call.count ? pageValueKind(call.arguments[i]) : QStringLiteral("undefined");
        QString expected;
        if (param.type == KJSHostObject && kind != QLatin1String("object"))
            expected = QStringLiteral("an object");
        else if (param.type == VT_BSTR && kind != QLatin1String("string"))
            expected = QStringLiteral("a string");
        if (!expected.isEmpty())
            return QStringLiteral("%1: argument %2 must be %3, got %4").arg(place).arg(i + 1).arg(expected, kind);
    }
    return place;
}

void setPageTrace(KJSPageTrace* trace)
{
    g_pageTrace = trace;
}

KJSPageTrace* pageTrace()
{
    return g_pageTrace;
}

// Runs the listeners of one event in the order they were added. A valid context limits this to its
// own page; a null or invalid one reaches every page. The trace hears of the event even if nobody
// listens.
void KJSListenerDispatcher::dispatch(const QString& eventName, const JSCallContext* context,
                                     const KJSVariantList& arguments)
{
    if (g_pageTrace)
        g_pageTrace->eventDispatched(eventName, arguments);
    qint32 onlyPage = 0;
    if (context && context->isValid()) {
        onlyPage = pageOf(context);
        if (!onlyPage)
            return;
    }
    // Listeners may add or remove listeners while they run; the snapshot keeps order.
    const QList<Listener> snapshot = m_listeners;
    // Working on the snapshot means a listener added during the dispatch waits for the next one,
    // and a listener removed during it still gets its turn while its page is live.
    for (const Listener& l : snapshot) {
        if (l.name != eventName || (onlyPage && l.pageId != onlyPage))
            continue;
        JSCallContext target;
        target.id = l.pageId;
        target.id64 = l.pageId;
        target.word = 0;
        // Asked anew for each listener, because an earlier one may have caused its page to go
        // away.
        if (pageOf(&target)) {
            if (g_pageTrace)
                g_pageTrace->functionRun("listener", arguments);
            callListener(l.pageId, l.function, arguments);
        }
    }
}

// Counts listeners per event over all pages and returns an array of objects with "name" and
// "listeners". If the array cannot be created, the result is left as it was and 1 is returned.
int KJSListenerDispatcher::getAllEventInfo(KJSVariant* result)
{
    if (!result)
        return 0;
    // Two parallel lists in order of first appearance: listeners for "a", "b", "a" give the names
    // a, b and the counts 2, 1.
    QStringList names;
    QList<int> counts;
    for (const Listener& l : qAsConst(m_listeners)) {
        const int at = names.indexOf(l.name);
        if (at < 0) {
            names.append(l.name);
            counts.append(1);
        } else {
            ++counts[at];
        }
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(names.size()));
    if (!array)
        return 1;
    for (LONG i = 0; i < LONG(names.size()); ++i) {
        KJsonObject* info = KJsonObject::create();
        info->setString(QStringLiteral("name"), names.at(int(i)));
        info->setInt(QStringLiteral("listeners"), counts.at(int(i)));
        KJSVariant element = KJSVariant::adoptUnknown(info);
        // The array stores its own copy with its own reference, so the element may release its
        // reference at the end of each round.
        SafeArrayPutElement(array, &i, &element.raw());
    }
    // The old value is cleared before the type and pointer are overwritten, which would otherwise
    // lose it; from here on the result owns the array.
    result->clear();
    result->raw().vt = VT_ARRAY | VT_VARIANT;
    result->raw().parray = array;
    return 0;
}

// Covers all event names of the page. A dispatch already under way still has these entries in its
// snapshot, where its page check decides whether they run.
void KJSListenerDispatcher::dropPage(qint32 pageId)
{
    for (int i = m_listeners.size() - 1; i >= 0; --i) {
        if (m_listeners.at(i).pageId == pageId)
            m_listeners.removeAt(i);
    }
}

} // namespace orvlite
