/*
 * Gives a COM-style class its lifetime and identity; a derived class adds only answers(), naming
 * the interface ids it accepts. Objects must be created with new, since the last Release deletes
 * them.
 */
#pragma once

#include <atomic>

#include <oleauto/oleauto.h>

// Reference counting for the module's COM-style objects: one atomic count, deletion at 0.
template <class I>
class KJCKS_RefCountWarp : public I
{
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_refCount); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local because m_refCount is gone after the delete, and a second read could see
        // another thread's change.
        const qint32 count = --m_refCount;
        if (count == 0)
            delete this;
        return ULONG(count);
    }
    qint32 refCount() const { return m_refCount.load(); }

protected:
    KJCKS_RefCountWarp() = default;
    virtual ~KJCKS_RefCountWarp() = default;

private:
    // The creator holds the first reference: one AddRef gives 2, and two Releases then give 1 and
    // 0, which deletes.
    std::atomic<qint32> m_refCount{1};
};

// QueryInterface answering IUnknown and whatever the class says it answers.
template <class I>
class KJCUnknownWarp : public KJCKS_RefCountWarp<I>
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || answers(riid)) {
            *object = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

protected:
    virtual bool answers(REFIID riid) const = 0;
};
