#include <orvlite/qjscore.h>

#include <QJSEngine>

#include "kqjsbridge.h"
#include "kqjsdispatcher.h"

namespace orvlite {

int KQjsRegistry::attachObject(IJSExtentionObject* object, KJSVariant* target, KJSVariant* userData, int)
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
    *target = KJSVariant::fromUnknown(object);
    object->Release(); // the target now holds the reference handed over
    return 0;
}

int KQjsRegistry::completeCall(const JSCallContext*, KJSVariant* result, KJSVariant*)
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

int KQjsRegistry::resolveMember(JSMemberTable* table, const QString& key)
{
    m_lastResolved = table;
    return KJSMemberRegistry::resolveMember(table, key);
}

KQjsCore::KQjsCore() = default;

KQjsCore::~KQjsCore()
{
    destroyPages();
    if (GetORVJSCore() == this)
        SetORVJSCore(nullptr);
}

void KQjsCore::install()
{
    SetORVJSCore(this);
}

void KQjsCore::uninstall()
{
    if (GetORVJSCore() == this)
        SetORVJSCore(nullptr);
}

int KQjsCore::callFunction(const JSCallContext* context, const KJSVariant& function, const KJSVariantList& arguments,
                           int)
{
    KQjsPage* page = pageOf(context);
    if (!page)
        return 1;
    KQjsFunction* holder = KQjsFunction::of(function.raw());
    KQjsPage* owner = holder ? holder->page() : nullptr;
    if (!owner || owner->isClosing())
        return 1;
    const QJSValue callable = owner->functionOf(function);
    if (!callable.isCallable())
        return 1;
    QJSValueList args;
    for (const KJSVariant& a : arguments)
        args.append(owner->toScript(a));
    bool threw = false;
    owner->callFunction(callable, args, &threw);
    return threw ? 1 : 0;
}

int KQjsCore::newClassId(int, int)
{
    return m_nextClassId++;
}

IJSEventDispatcher* KQjsCore::getDispatcher(int classId)
{
    auto& slot = m_dispatchers[classId];
    if (!slot)
        slot = std::make_unique<KQjsDispatcher>(this);
    return slot.get();
}

KQjsPage* KQjsCore::createPage(const QString& viewId)
{
    auto* page = new KQjsPage(this, m_nextPageId++, viewId);
    m_pages.append(page);
    return page;
}

KQjsPage* KQjsCore::pageOf(const JSCallContext* context) const
{
    if (!context || !context->isValid())
        return nullptr;
    for (const QPointer<KQjsPage>& page : m_pages) {
        if (page && page->pageId() == context->id && qint64(page->pageId()) == context->id64)
            return page->isClosing() ? nullptr : page.data();
    }
    return nullptr;
}

QList<KQjsPage*> KQjsCore::pages() const
{
    QList<KQjsPage*> out;
    for (const QPointer<KQjsPage>& page : m_pages) {
        if (page)
            out.append(page);
    }
    return out;
}

void KQjsCore::destroyPages()
{
    const QList<QPointer<KQjsPage>> pages = m_pages;
    for (const QPointer<KQjsPage>& page : pages)
        delete page.data();
    m_pages.clear();
}

void KQjsCore::pageGone(KQjsPage* page)
{
    for (auto& d : m_dispatchers)
        d.second->dropPage(page->pageId());
    for (int i = m_pages.size() - 1; i >= 0; --i) {
        if (m_pages.at(i) == page || !m_pages.at(i))
            m_pages.removeAt(i);
    }
}

} // namespace orvlite
