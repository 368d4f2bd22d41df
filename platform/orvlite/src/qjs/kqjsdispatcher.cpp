#include "kqjsdispatcher.h"

#include <orvlite/kjsonobject.h>

namespace orvlite {

int KQjsDispatcher::addListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                                KJSVariant* error)
{
    KQjsPage* page = m_core->pageOf(context);
    if (!page)
        return 0; // a call from no live page has nobody to answer
    const QJSValue function = page->functionOf(listener);
    if (!function.isCallable()) {
        if (error)
            error->setString(QStringLiteral("listener is not a function"));
        return 1;
    }
    for (const Listener& l : qAsConst(m_listeners)) {
        if (l.pageId == page->pageId() && l.name == eventName && page->functionOf(l.function).strictlyEquals(function))
            return 0;
    }
    m_listeners.append({eventName, page->pageId(), listener});
    return 0;
}

int KQjsDispatcher::removeListener(const QString& eventName, const JSCallContext* context,
                                   const KJSVariant& listener, KJSVariant*)
{
    KQjsPage* page = m_core->pageOf(context);
    if (!page)
        return 0;
    const QJSValue function = page->functionOf(listener);
    const bool all = !function.isCallable();
    for (int i = m_listeners.size() - 1; i >= 0; --i) {
        const Listener& l = m_listeners.at(i);
        if (l.pageId == page->pageId() && l.name == eventName
            && (all || page->functionOf(l.function).strictlyEquals(function)))
            m_listeners.removeAt(i);
    }
    return 0;
}

void KQjsDispatcher::dispatch(const QString& eventName, const JSCallContext* context,
                              const KJSVariantList& arguments)
{
    qint32 onlyPage = 0;
    if (context && context->isValid()) {
        KQjsPage* page = m_core->pageOf(context);
        if (!page)
            return;
        onlyPage = page->pageId();
    }
    // Listeners may add or remove listeners while they run; the snapshot keeps order.
    const QList<Listener> snapshot = m_listeners;
    for (const Listener& l : snapshot) {
        if (l.name != eventName || (onlyPage && l.pageId != onlyPage))
            continue;
        JSCallContext target;
        target.id = l.pageId;
        target.id64 = l.pageId;
        target.word = 0;
        KQjsPage* page = m_core->pageOf(&target);
        if (!page)
            continue;
        QJSValueList args;
        for (const KJSVariant& a : arguments)
            args.append(page->toScript(a));
        page->callFunction(page->functionOf(l.function), args);
    }
}

int KQjsDispatcher::getAllEventInfo(KJSVariant* result)
{
    if (!result)
        return 0;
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
        KJSVariant element = KJSVariant::fromUnknown(info);
        info->Release();
        SafeArrayPutElement(array, &i, &element.raw());
    }
    result->clear();
    result->raw().vt = VT_ARRAY | VT_VARIANT;
    result->raw().parray = array;
    return 0;
}

void KQjsDispatcher::dropPage(qint32 pageId)
{
    for (int i = m_listeners.size() - 1; i >= 0; --i) {
        if (m_listeners.at(i).pageId == pageId)
            m_listeners.removeAt(i);
    }
}

} // namespace orvlite
