#pragma once

#include <utility>

// Owns one reference of a COM-style interface pointer.
template <class T>
class KComPtr
{
public:
    KComPtr() = default;
    // Adopts a reference the caller already holds.
    explicit KComPtr(T* adopted) : m_ptr(adopted) {}
    KComPtr(const KComPtr& other) : m_ptr(other.m_ptr) { if (m_ptr) m_ptr->AddRef(); }
    KComPtr(KComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    KComPtr& operator=(KComPtr other) noexcept { std::swap(m_ptr, other.m_ptr); return *this; }
    ~KComPtr() { if (m_ptr) m_ptr->Release(); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // Hands the reference over.
    T* release() { return std::exchange(m_ptr, nullptr); }

private:
    T* m_ptr = nullptr;
};
