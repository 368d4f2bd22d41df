/*
 * Runs one background thread that stops scripts whose deadline has passed. watch() adds a deadline
 * and wakes the thread, forget() drops a page's entries, and the mutex guards the list and the
 * stop flag.
 */
#include "kwatchdog.h"

#include <QJSEngine>

#include "khostpage.h"

// The thread starts here and uses the other members at once, so m_thread must stay the last one
// declared.
KWatchdog::KWatchdog() : m_thread([this] { loop(); }) {}

KWatchdog::~KWatchdog()
{
    {
        // Set under the lock, so the loop cannot miss it between its test and its wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void KWatchdog::watch(KHostPage* page, QJSEngine* engine, int milliseconds)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back({page, engine, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)});
    }
    m_wake.notify_all();
}

void KWatchdog::forget(KHostPage* page)
{
    // The loop touches pages only under this lock, so once forget() returns it no longer uses this
    // page.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->page == page)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

void KWatchdog::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        const auto now = std::chrono::steady_clock::now();
        // With no entries the thread sleeps up to an hour; watch() wakes it earlier.
        auto next = now + std::chrono::hours(1);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->deadline <= now) {
                // The main thread ends the page; here only the running script is stopped.
                it->page->timedOutFlag().store(true);
                it->engine->setInterrupted(true);
                it = m_entries.erase(it);
            } else {
                next = std::min(next, it->deadline);
                ++it;
            }
        }
        // Waiting releases the mutex, and an early wake-up only causes another scan.
        m_wake.wait_until(lock, next);
    }
}
