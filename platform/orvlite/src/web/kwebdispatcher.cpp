/*
 * Ties listeners to functions that live in web pages, resolving the value afresh at each check or
 * call, so a listener from a replaced document is neither matched nor run.
 */
#include "kwebdispatcher.h"

#include "kwebfunction.h"

namespace orvlite {

namespace {
// Null for a closing page too, since page() does not return one.
KWebFunction* functionOf(KWebCore* core, qint32 pageId, const KJSVariant& value)
{
    KWebFunction* function = KWebFunction::of(value.raw());
    KWebPage* page = core->page(pageId);
    return function && function->isCurrentIn(page) ? function : nullptr;
}
} // namespace

qint32 KWebDispatcher::pageOf(const JSCallContext* context) const
{
    KWebPage* page = m_core->pageOf(context);
    return page ? page->pageId() : 0;
}

bool KWebDispatcher::isFunction(qint32 pageId, const KJSVariant& value) const
{
    return functionOf(m_core, pageId, value) != nullptr;
}

bool KWebDispatcher::sameFunction(qint32 pageId, const KJSVariant& a, const KJSVariant& b) const
{
    KWebFunction* first = functionOf(m_core, pageId, a);
    KWebFunction* second = functionOf(m_core, pageId, b);
    // Keys, not holders, are compared: ids 4 and 9 with key 7 are one function.
    return first && second && first->key() == second->key();
}

void KWebDispatcher::callListener(qint32 pageId, const KJSVariant& function, const KJSVariantList& arguments)
{
    if (KWebFunction* f = functionOf(m_core, pageId, function))
        f->page()->invoke(f, arguments);
}

} // namespace orvlite
