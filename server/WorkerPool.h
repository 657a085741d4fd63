// Threads for the work that may block: store commits and index calls that go over the network.
// The event loops hand a request here and go on serving their other connections; the answer
// goes back to the connection's own loop. The queue is bounded: work beyond the threads and the
// queue is refused at once, so a slow backend turns into quick 503 answers rather than a backlog
// that grows without end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rankserver {

class WorkerPool {
public:
    // `threads` at least 1; `queueLimit`: jobs that may wait while every thread is busy.
    WorkerPool(std::size_t threads, std::size_t queueLimit);
    // Runs what is still queued, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `job`, or returns false at once when the pool is full.
    bool trySubmit(std::function<void()> job);

    // Jobs waiting for a thread.
    std::size_t queued() const;
    // Threads running a job.
    std::size_t busy() const;

private:
    void work();

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::size_t threadCount_;
    std::size_t queueLimit_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace rankserver
