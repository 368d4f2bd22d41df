#pragma once

// What every fuzz target shares: reading typed pieces off the input, and a check that
// stops the run with a message (so libFuzzer keeps the input and replays report it).

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_LSAN 1
#endif
#endif
#ifdef FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace fuzz {

// While alive, what is allocated is not reported as leaked: for calling a known-leaky
// reference implementation to compare with.
class LeaksIgnored
{
public:
#ifdef FUZZ_LSAN
    LeaksIgnored() { __lsan_disable(); }
    ~LeaksIgnored() { __lsan_enable(); }
#else
    LeaksIgnored() {}
    ~LeaksIgnored() {}
#endif
    LeaksIgnored(const LeaksIgnored&) = delete;
    LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

// Reads the input front to back; past the end everything reads as zero or empty, so every
// input is a valid program for a target.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }
    size_t remaining() const { return m_size - m_at; }

    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    template <typename T>
    T number()
    {
        T value{};
        uint8_t bytes[sizeof(T)] = {};
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A length-prefixed run of UTF-16 code units, any of them (lone surrogates, NUL, U+FEFF).
    QString text(int maxUnits = 64)
    {
        const int units = byte() % (maxUnits + 1);
        QString out;
        for (int i = 0; i < units && !atEnd(); ++i)
            out.append(QChar(number<uint16_t>()));
        return out;
    }

    // Everything not read yet.
    QByteArray rest()
    {
        const QByteArray out(reinterpret_cast<const char*>(m_data + m_at), int(m_size - m_at));
        m_at = m_size;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace fuzz
