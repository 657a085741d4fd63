/*
 * Worker threads take jobs oldest first from one queue; a single mutex guards the queue, the busy
 * count and the stop flag, and is released while a job runs.
 */
#include "server/WorkerPool.h"

#include <algorithm>

namespace rankserver {

WorkerPool::WorkerPool(std::size_t threads, std::size_t queueLimit)
    : threadCount_(std::max<std::size_t>(1, threads)), queueLimit_(queueLimit) {
    for (std::size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
}

bool WorkerPool::trySubmit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        // Idle threads take queued jobs first; only what is left over waits.
        std::size_t idle = threadCount_ - busy_;
        // With 4 threads, 3 of them busy, and a limit of 2, idle is 1, so a job is refused once 3
        // are queued.
        if (stopping_ || jobs_.size() >= idle + queueLimit_) return false;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

std::size_t WorkerPool::queued() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

std::size_t WorkerPool::busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // An empty queue here means stopping, so workers leave only after the queue is drained.
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        lock.unlock();
        job();
        // Destroys what the job captured outside the lock, before this thread counts as idle
        // again.
        job = nullptr;
        lock.lock();
        --busy_;
    }
}

}  // namespace rankserver
