/*
 * Ties a page function's lifetime to its holder: the page counts it from construction, and hears
 * of the last release with the id and document number.
 */
#include "kwebfunction.h"

namespace orvlite {

KWebFunction::KWebFunction(KWebPage* page, quint64 id, quint64 key)
    : m_page(page), m_id(id), m_key(key), m_document(page ? page->document() : 0)
{
    // functionReleased() takes this back, even for an earlier document.
    if (m_page)
        ++m_page->m_heldFunctions;
}

KWebFunction::~KWebFunction()
{
    if (m_page)
        m_page->functionReleased(m_id, m_document);
}

int KWebFunction::queuedCalls()
{
    return m_page ? m_page->queuedCalls(m_id, m_document) : 0;
}

void KWebFunction::cancelQueuedCalls()
{
    if (m_page)
        m_page->cancelCalls(m_id, m_document);
}

KWebFunction* KWebFunction::of(const VARIANT& value)
{
    return static_cast<KWebFunction*>(interfaceOf(value, IID_KWebFunction));
}

} // namespace orvlite
