/*
 * A background thread calls poll() once per period, which reads the store's removals after seen_,
 * takes each from the index and moves seen_ forward; the destructor wakes the thread and joins it.
 */
#include "server/RemovalFollower.h"

namespace rankserver {

RemovalFollower::RemovalFollower(Store& store, RankIndex& index, std::chrono::milliseconds period)
    : store_(store), index_(index), seen_(store.lastRemoval()) {
    thread_ = std::thread([this, period] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, period, [this] { return stop_; })) {
            // Dropped while polling, so that the destructor can set stop_ without waiting for the
            // database.
            lock.unlock();
            poll();
            lock.lock();
        }
    });
}

RemovalFollower::~RemovalFollower() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::size_t RemovalFollower::poll() {
    std::vector<RemovedPlayer> removed;
    try {
        removed = store_.removedSince(seen_);
    } catch (const StoreError&) {
        return 0;  // the database is away: the same removals are read next time
    }
    for (const RemovedPlayer& r : removed) {
        index_.remove(r.appTag, r.imei);
        seen_ = r.id;
    }
    return removed.size();
}

}  // namespace rankserver
