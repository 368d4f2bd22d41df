/*
 * Keeps the pages and the event dispatchers by class id, and carries a module's function calls
 * into page scripts. A call's context must name a live page, but the function runs in the page
 * that holds it. A page being destroyed reports back through pageGone, which has the dispatchers
 * drop it and removes its entry.
 */
#include <orvlite/qjscore.h>

#include <QJSEngine>

#include "kqjsbridge.h"
#include "kqjsdispatcher.h"

namespace orvlite {

KQjsCore::KQjsCore() = default;

KQjsCore::~KQjsCore()
{
    // Done while the dispatchers still exist: a page's destructor calls back into pageGone, which
    // walks them.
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
    if (KJSPageTrace* trace = pageTrace())
        trace->functionRun("callback", arguments);
    // The result is 0 for a call that was only queued too, so an exception it throws later does
    // not show here.
    return owner->invokeFromModule(holder, callable, arguments) ? 1 : 0;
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
        // Both ids must match: id 3 with id64 4 finds no page.
        if (page && page->pageId() == context->id && qint64(page->pageId()) == context->id64)
            return page->isClosing() ? nullptr : page.data();
    }
    return nullptr;
}

QList<KQjsPage*> KQjsCore::pages() const
{
    return livePages(m_pages);
}

void KQjsCore::destroyPages()
{
    deletePages(m_pages);
}

void KQjsCore::pageGone(KQjsPage* page)
{
    for (auto& d : m_dispatchers)
        d.second->dropPage(page->pageId());
    // Backwards, because removeAt shifts the entries after it and a forward walk would skip one.
    for (int i = m_pages.size() - 1; i >= 0; --i) {
        if (m_pages.at(i) == page || !m_pages.at(i))
            m_pages.removeAt(i);
    }
}

} // namespace orvlite
