#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class KHostPage;
class QJSEngine;

// Interrupts the engine of a page that runs past its deadline. A page busy in a loop
// never returns to the event loop, so its time-out cannot be a timer of that thread.
class KWatchdog
{
public:
    KWatchdog();
    ~KWatchdog();

    void watch(KHostPage* page, QJSEngine* engine, int milliseconds);
    void forget(KHostPage* page);

private:
    struct Entry
    {
        KHostPage* page;
        QJSEngine* engine;
        std::chrono::steady_clock::time_point deadline;
    };
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_entries;
    bool m_stop = false;
    std::thread m_thread;
};
