#include "kqjsbridge.h"

#include <QJSEngine>

#include <vector>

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
        const KJSPageMember m = pageMember(core->registry(), m_object, key);
        found.id = m.id;
        found.kind = m.kind;
    }
    m_members.insert(key, found);
    return found;
}

int KQjsObjectBridge::kind(const QString& key)
{
    return member(key).kind;
}

QStringList KQjsObjectBridge::members()
{
    QStringList names;
    KQjsCore* core = m_page ? m_page->core() : nullptr;
    if (core && m_object) {
        for (const auto& member : pageMembers(core->registry(), m_object))
            names.append(member.first);
    }
    return names;
}

QString KQjsObjectBridge::className() const
{
    return pageClassName(m_object);
}

QJSValue KQjsObjectBridge::answer(int status, const KJSVariant& result, const KJSVariant& error)
{
    if (!m_page)
        return QJSValue();
    QString message;
    if (pageThrows(status, error, &message)) {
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

QJSValue KQjsObjectBridge::call(const QString& key, const QJSValue& arguments, int count)
{
    const Member m = member(key);
    if (!m_page || m.kind != 2)
        return QJSValue();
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
        m_page->dropFunction(this);
}

KQjsFunction* KQjsFunction::of(const VARIANT& value)
{
    return static_cast<KQjsFunction*>(interfaceOf(value, IID_KQjsFunction));
}

} // namespace orvlite
