#include "kwebfunction.h"

namespace orvlite {

KWebFunction::KWebFunction(KWebPage* page, quint64 id, quint64 key) : m_page(page), m_id(id), m_key(key)
{
    if (m_page)
        ++m_page->m_heldFunctions;
}

HRESULT KWebFunction::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_KWebFunction) {
        *object = this;
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG KWebFunction::Release()
{
    const int left = m_refs.fetchAndAddOrdered(-1) - 1;
    if (left == 0) {
        if (m_page)
            m_page->functionReleased(m_id);
        delete this;
    }
    return ULONG(left);
}

KWebFunction* KWebFunction::of(const VARIANT& value)
{
    const VARIANT* v = &value;
    if (v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    if (!v || v->vt != VT_UNKNOWN || !v->punkVal)
        return nullptr;
    void* found = nullptr;
    if (FAILED(v->punkVal->QueryInterface(IID_KWebFunction, &found)) || !found)
        return nullptr;
    auto* function = static_cast<KWebFunction*>(found);
    function->Release(); // the value keeps it alive
    return function;
}

} // namespace orvlite
