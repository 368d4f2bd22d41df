/*
 * Answers questions about page functions by looking the page up in the core on each call, so the
 * id of a closing or deleted page gives 0, false or no call.
 */
#include "kqjsdispatcher.h"

#include <QJSValue>

namespace orvlite {

KQjsPage* KQjsDispatcher::page(qint32 pageId) const
{
    JSCallContext context;
    // Both fields are filled because the core compares both.
    context.id = pageId;
    context.id64 = pageId;
    return m_core->pageOf(&context);
}

qint32 KQjsDispatcher::pageOf(const JSCallContext* context) const
{
    KQjsPage* page = m_core->pageOf(context);
    return page ? page->pageId() : 0;
}

bool KQjsDispatcher::isFunction(qint32 pageId, const KJSVariant& value) const
{
    KQjsPage* p = page(pageId);
    return p && p->functionOf(value).isCallable();
}

bool KQjsDispatcher::sameFunction(qint32 pageId, const KJSVariant& a, const KJSVariant& b) const
{
    KQjsPage* p = page(pageId);
    return p && p->functionOf(a).strictlyEquals(p->functionOf(b));
}

void KQjsDispatcher::callListener(qint32 pageId, const KJSVariant& function, const KJSVariantList& arguments)
{
    KQjsPage* p = page(pageId);
    if (!p)
        return;
    // The answer is dropped: the page has already reported a throw.
    p->callWithModuleValues(p->functionOf(function), arguments);
}

} // namespace orvlite
