// Keeps a server's own rank index in step with the players the operator removes from the store
// from another process (rank-server remove-player): once a second it reads the removals noted
// since the last look and takes those players out of the index. Removals noted before the server
// started are already absent from the store the index was built from.
#pragma once

#include "server/RankIndex.h"
#include "server/Store.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace rankserver {

class RemovalFollower {
public:
    // Notes where the store's removals stand now; polls every `period` from a thread of its
    // own until destroyed.
    RemovalFollower(Store& store, RankIndex& index,
                    std::chrono::milliseconds period = std::chrono::seconds(1));
    ~RemovalFollower();
    RemovalFollower(const RemovalFollower&) = delete;
    RemovalFollower& operator=(const RemovalFollower&) = delete;

    // Applies the removals noted since the last call; the number applied. A store that
    // cannot be read now is tried again at the next call.
    std::size_t poll();

private:
    Store& store_;
    RankIndex& index_;
    std::int64_t seen_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace rankserver
