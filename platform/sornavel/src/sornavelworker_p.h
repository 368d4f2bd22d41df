#pragma once

// The service's worker thread: runs jobs at their due time, in due-time order and, for
// equal times, in the order they were posted.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace sornavel {

class Worker
{
public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<void()>;

    Worker() = default;
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // False once stopped: the job is dropped.
    bool post(Clock::time_point due, Job job);
    // Joins the thread and drops the jobs not yet run. Further posts are refused.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::pair<Clock::time_point, std::uint64_t>, Job> m_jobs;
    std::uint64_t m_sequence = 0;
    bool m_stopped = false;
    std::thread m_thread;
};

} // namespace sornavel
