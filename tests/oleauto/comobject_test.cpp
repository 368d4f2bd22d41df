// The one COM base: identity through QueryInterface, and the reference count that
// deletes the object with its last reference.

#include <gtest/gtest.h>

#include <oleauto/kcomobject.h>

namespace {

// {2B7F6C1A-5D3E-4A9B-8C21-7E4D9F0A1B36}
constexpr IID IID_IProbe = {0x2B7F6C1A, 0x5D3E, 0x4A9B, {0x8C, 0x21, 0x7E, 0x4D, 0x9F, 0x0A, 0x1B, 0x36}};
// {9C0D2E4F-1A3B-4C5D-8E6F-0A1B2C3D4E5F}
constexpr IID IID_IOther = {0x9C0D2E4F, 0x1A3B, 0x4C5D, {0x8E, 0x6F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}};

struct IProbe : IUnknown
{
    virtual int STDMETHODCALLTYPE value() = 0;
};

// Reports its own deletion by counting in the caller's integer, which must outlive the object. The
// private destructor keeps a Probe off the stack and out of reach of a plain delete, so Release is
// the way to end it.
class Probe : public oleauto::KComObject<IProbe>
{
public:
    explicit Probe(int* destroyed) : m_destroyed(destroyed) {}
    int STDMETHODCALLTYPE value() override { return 42; }

protected:
    // IUnknown is not listed here, yet the first test expects it to be answered, so the base must
    // handle it.
    bool answers(REFIID riid) const override { return riid == IID_IProbe; }

private:
    ~Probe() override { ++*m_destroyed; }
    int* m_destroyed;
};

} // namespace

TEST(ComObject, QueryInterfaceAnswersIUnknownAndTheListedInterfaceAsTheInterface)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    for (const IID* iid : {&IID_IUnknown, &IID_IProbe}) {
        void* out = nullptr;
        ASSERT_EQ(probe->QueryInterface(*iid, &out), S_OK);
        EXPECT_EQ(out, static_cast<IProbe*>(probe));
        EXPECT_EQ(static_cast<IProbe*>(out)->value(), 42);
        static_cast<IProbe*>(out)->Release();
    }
    // Starts non-null so that the refused query can be seen to clear it.
    void* out = probe;
    EXPECT_EQ(probe->QueryInterface(IID_IOther, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(probe->QueryInterface(IID_IProbe, nullptr), E_POINTER);
    EXPECT_EQ(probe->refCount(), 1) << "refused queries add no reference";
    probe->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, TheLastReleaseDeletesOnce)
{
    int destroyed = 0;
    IProbe* probe = new Probe(&destroyed);
    // A new object already holds one reference, the creator's, so the first AddRef answers 2 and
    // three Release calls are needed to reach zero.
    EXPECT_EQ(probe->AddRef(), 2u);
    EXPECT_EQ(probe->AddRef(), 3u);
    EXPECT_EQ(probe->Release(), 2u);
    EXPECT_EQ(probe->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(probe->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}
