#include "kqjsbridge.h"

#include <QJSEngine>

#include <cstdlib>
#include <typeinfo>
#include <vector>

#if defined(__GNUC__)
#  include <cxxabi.h>
#endif

namespace orvlite {

KQjsObjectBridge::KQjsObjectBridge(KQjsPage* page, IJSExtentionObject* object) : m_page(page), m_object(object)
{
    if (m_object)
        m_object->AddRef();
}

KQjsObjectBridge::~KQjsObjectBridge()
{
    if (m_object)
        m_object->Release();
}

KQjsObjectBridge::Member KQjsObjectBridge::member(const QString& key)
{
    auto cached = m_members.constFind(key);
    if (cached != m_members.constEnd())
        return cached.value();
    Member found;
    KQjsCore* core = m_page ? m_page->core() : nullptr;
    if (core && m_object) {
        KQjsRegistry& registry = core->registry();
        found.id = m_object->resolveMember(nullptr, key);
        JSMemberTable* table = registry.lastResolvedTable();
        if (found.id > 0 && table) {
            if (registry.findMember(table, found.id, JSMemberGet))
                found.kind = 1;
            else if (registry.findMember(table, found.id, JSMemberCall))
                found.kind = 2;
        }
    }
    m_members.insert(key, found);
    return found;
}

int KQjsObjectBridge::kind(const QString& key)
{
    return member(key).kind;
}

JSMemberTable* KQjsObjectBridge::table()
{
    KQjsCore* core = m_page ? m_page->core() : nullptr;
    if (!m_table && core && m_object) {
        // Resolving any name builds the table and tells the registry which it is.
        KQjsRegistry& registry = core->registry();
        registry.forgetLastResolved();
        m_object->resolveMember(nullptr, QString());
        m_table = registry.lastResolvedTable();
    }
    return m_table;
}

QStringList KQjsObjectBridge::members()
{
    QStringList names;
    if (JSMemberTable* t = table()) {
        for (const JSMemberInfo& info : t->members()) {
            if (!info.name.isEmpty() && !names.contains(info.name))
                names.append(info.name);
        }
    }
    return names;
}

QString KQjsObjectBridge::className() const
{
    if (!m_object)
        return QStringLiteral("Object");
    const char* mangled = typeid(*m_object).name();
#if defined(__GNUC__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
#else
    QString name = QString::fromLatin1(mangled);
#endif
    const int templateArguments = name.indexOf(QLatin1Char('<'));
    if (templateArguments >= 0)
        name.truncate(templateArguments);
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    if (name.startsWith(QLatin1String("KJObj")) && name.size() > 5)
        name = name.mid(5);
    return name.isEmpty() ? QStringLiteral("Object") : name;
}

QJSValue KQjsObjectBridge::answer(int status, const KJSVariant& result, const KJSVariant& error)
{
    if (!m_page)
        return QJSValue();
    if (status != 0 && !error.isEmptyOrNull()) {
        QString message;
        if (error.vt() == VT_ERROR)
            message = QStringLiteral("error 0x%1").arg(quint32(error.raw().scode), 8, 16, QLatin1Char('0'));
        else
            message = error.toText(QString());
        m_page->engine()->throwError(message);
        return QJSValue();
    }
    return m_page->toScript(result);
}

QJSValue KQjsObjectBridge::get(const QString& key)
{
    const Member m = member(key);
    if (!m_page || m.kind != 1)
        return QJSValue();
    const JSCallContext context = m_page->context();
    KJSVariant hostValue, result, error;
    const int status = m_object->getProperty(&context, m.id, &hostValue, &result, &error);
    return answer(status, result, error);
}

QJSValue KQjsObjectBridge::call(const QString& key, const QJSValue& arguments)
{
    const Member m = member(key);
    if (!m_page || m.kind != 2)
        return QJSValue();
    const int count = arguments.property(QStringLiteral("length")).toInt();
    std::vector<KJSVariant> items;
    items.reserve(size_t(qMax(count, 0)));
    for (int i = 0; i < count; ++i)
        items.push_back(m_page->fromScript(arguments.property(quint32(i))));
    JSApiArguments args;
    args.count = qint32(items.size());
    args.items = items.empty() ? nullptr : items.data();
    const JSCallContext context = m_page->context();
    KJSVariant hostValue, result, error;
    const int status = m_object->callMethod(&context, m.id, &args, &result, &hostValue, &error);
    return answer(status, result, error);
}

void KQjsObjectBridge::set(const QString& key, const QJSValue& value)
{
    // The module registers no setters; a page's write reaches the object and is
    // otherwise ignored, as on a frozen host object.
    const Member m = member(key);
    if (!m_page || m.id <= 0)
        return;
    const JSCallContext context = m_page->context();
    KJSVariant converted = m_page->fromScript(value);
    KJSVariant error;
    m_object->setProperty(&context, m.id, &converted, &error);
}

bool KQjsFunction::answers(REFIID riid) const
{
    return riid == IID_KQjsFunction;
}

KQjsFunction::~KQjsFunction()
{
    if (m_page)
        m_page->dropFunction(m_key);
}

KQjsFunction* KQjsFunction::of(const VARIANT& value)
{
    const VARIANT* v = &value;
    if (v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    if (!v || v->vt != VT_UNKNOWN || !v->punkVal)
        return nullptr;
    void* found = nullptr;
    if (FAILED(v->punkVal->QueryInterface(IID_KQjsFunction, &found)) || !found)
        return nullptr;
    auto* function = static_cast<KQjsFunction*>(found);
    function->Release(); // the value keeps it alive
    return function;
}

} // namespace orvlite
