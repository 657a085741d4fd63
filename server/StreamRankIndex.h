// The rank index of several servers that each keep the whole index in memory and follow one
// ordered stream of changes in Redis (RedisChangeStream); the database stays the store of
// record.
//
// A write has committed in the store before the index hears of it; it is appended to the stream
// and applied here, and only then answered. A read first makes sure this server has applied
// every change the stream held when the read arrived: one look at the stream's head is in
// flight at a time, and every read that arrived before it started is served by it, so Redis
// sees one small request per round, however many reads there are. A change applied twice or
// late is harmless: a player's state is taken over only when its revision is newer.
//
// The stream can lose changes (Redis restarted empty or from an old snapshot, its tail
// trimmed past what this server applied). Every change carries its number in an epoch that
// Redis starts with its first change, so a missing number or a new epoch shows the gap; the
// server then loads a fresh index from the store in the background and answers from the
// store's tables meanwhile, never making a request wait for the load. Redis unreachable: the
// same tables answer, and writes that could not be appended are answered 503 and appended once
// Redis is back. A server stopped between a write's commit and its append leaves the change in
// the store only: every server sweeps the store's recent writes and passes on what it lacks.
#pragma once

#include "server/MemoryRankIndex.h"
#include "server/RankIndex.h"
#include "server/RedisChangeStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rankserver {

class StreamRankIndex final : public RankIndex {
public:
    // `uri`: redis://HOST[:PORT][/DB]; `tables` answer while the index cannot be trusted.
    // `maxLength`: the changes the stream keeps.
    StreamRankIndex(const std::string& uri, Store& store, TableRanks& tables,
                    RedisTimeouts timeouts = {}, std::size_t maxLength = 100000);
    ~StreamRankIndex() override;
    StreamRankIndex(const StreamRankIndex&) = delete;
    StreamRankIndex& operator=(const StreamRankIndex&) = delete;

    // Notes where the stream stands, then loads the store: every change after that point is
    // either in what was loaded or found in the stream later.
    void rebuild(Store& store, TimeMs now) override;
    // Throws StreamUnavailable when the change could not be appended (it is kept and appended
    // later; the store has it already).
    void update(const PlayerRecord& player) override;
    void remove(const std::string& appTag, const std::string& imei) override;
    void beforeRead(TimeMs now) override;
    Standing standing(Board board, const std::string& appTag, const std::string& imei,
                      TimeMs now) override;
    std::vector<RankedEntry> top(Board board, const std::string& appTag, std::size_t count,
                                 TimeMs now) override;
    std::size_t playerCount(const std::string& appTag) override;
    std::optional<std::uint64_t> version(Board board, const std::string& appTag,
                                         TimeMs now) override;

    // Whether answers come from the index now (not from the tables).
    bool exact() const { return exact_.load(); }
    // Fresh indexes loaded after a gap.
    std::uint64_t reloads() const { return reloads_.load(); }
    // Lets a load under way finish; for tests and a graceful stop.
    void waitForReload();

    // Passes on the writes the store has from between `fromMsAgo` and `graceMs` ago that this
    // index holds an older state of: a server stopped between committing a write and appending
    // it. Every server sweeps every `period` (once started); a change passed on twice is
    // harmless. Gives the number appended.
    std::size_t sweep(int fromMsAgo = 30000, int graceMs = 3000);
    void startSweeping(std::chrono::milliseconds period = std::chrono::seconds(2));

private:
    // The last change applied: its epoch, number and stream id.
    struct Position {
        bool known = false;
        std::string epoch;
        std::uint64_t count = 0;
        std::string lastId = "0-0";
    };

    std::shared_ptr<MemoryRankIndex> current();
    // One look at the head and the changes up to it; run by one read at a time.
    void check();
    void catchUpLocked(const RedisChangeStream::Head& head);
    void startReloadLocked(const char* why);
    void reloadLoop();
    void appendPending();
    void noteDown(const std::string& why);

    RedisChangeStream stream_;
    Store& store_;
    TableRanks& tables_;

    std::mutex indexMutex_;
    std::shared_ptr<MemoryRankIndex> index_;
    // Raised with every fresh index, so that versions never repeat across them.
    std::uint64_t generation_ = 1;

    // Held by the check under way and by a fresh index taking over.
    std::mutex positionMutex_;
    Position position_;
    bool reloading_ = false;
    std::thread reloader_;
    std::condition_variable reloaded_;
    bool stopping_ = false;

    // The checks: numbered as they start; a read waits for one that started after it came.
    std::mutex gateMutex_;
    std::condition_variable gateDone_;
    std::uint64_t started_ = 0;
    std::uint64_t finished_ = 0;
    bool inFlight_ = false;

    std::atomic<bool> exact_{false};
    std::atomic<TimeMs> lastNow_{0};
    std::atomic<std::uint64_t> reloads_{0};

    // Committed changes Redis did not take, oldest first.
    std::mutex pendingMutex_;
    std::deque<PlayerRecord> pending_;

    std::thread sweeper_;
    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool sweepStop_ = false;

    std::mutex logMutex_;
    std::chrono::steady_clock::time_point lastDownLine_{};
    bool everLogged_ = false;
};

}  // namespace rankserver
