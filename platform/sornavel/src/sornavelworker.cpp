/*
 * Runs timed jobs on one thread that the first post starts; post, stop and run share the job map
 * and the stop flag under one mutex, and jobs run and die outside it.
 */
#include "sornavelworker_p.h"

namespace sornavel {

Worker::~Worker()
{
    stop();
}

bool Worker::post(Clock::time_point due, Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return false;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_jobs.emplace(std::make_pair(due, m_sequence++), std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void Worker::stop()
{
    std::map<std::pair<Clock::time_point, std::uint64_t>, Job> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        dropped.swap(m_jobs);
    }
    m_wake.notify_all();
    // A job may call stop() itself; a thread cannot join itself, so the loop then ends when that
    // job returns.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    // Jobs are destroyed here, outside the lock.
}

void Worker::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopped) {
        if (m_jobs.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto first = m_jobs.begin();
        if (first->first.first > Clock::now()) {
            m_wake.wait_until(lock, first->first.first);
            continue;
        }
        Job job = std::move(first->second);
        m_jobs.erase(first);
        lock.unlock();
        job();
        // Frees the job's captures while unlocked, as their destructors may call post().
        job = nullptr;
        lock.lock();
    }
}

} // namespace sornavel
