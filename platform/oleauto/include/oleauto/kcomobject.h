// The identity and reference count of a hand-written COM object, written once.
//
//   class KExample : public oleauto::KComObject<IExample>
//   {
//   protected:
//       bool answers(REFIID riid) const override { return riid == IID_IExample; }
//   };
//
// An object starts with one reference (its creator's) and deletes itself when the last
// is released. QueryInterface answers IUnknown and whatever answers() accepts, always as
// the interface I. The base adds virtual functions only after I's own slots (its
// destructor and answers()), so I's layout stays what callers compiled against it expect.
#pragma once

#include <atomic>

#include <oleauto/oleauto.h>

namespace oleauto {

template <class I>
class KComObject : public I
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || answers(riid)) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_refCount); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG count = --m_refCount;
        if (count == 0)
            delete this;
        return ULONG(count);
    }
    // The references held now, for tests and diagnostics.
    LONG refCount() const { return m_refCount.load(); }

    KComObject(const KComObject&) = delete;
    KComObject& operator=(const KComObject&) = delete;

protected:
    KComObject() = default;
    virtual ~KComObject() = default;
    // The interface ids answered besides IUnknown.
    virtual bool answers(REFIID riid) const = 0;

private:
    std::atomic<LONG> m_refCount{1};
};

} // namespace oleauto
