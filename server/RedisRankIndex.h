// The rank index in Redis, shared by every rank-server process of a deployment: a score
// posted through one server is in the next list read from any other.
//
// Per application tag and board, one sorted set whose score is the entry's value and whose
// member is a tie key followed by the player's identifier. Of equal values Redis orders by
// member, and the tie key is (far future − posting time, in ms) and (largest sequence −
// score sequence) as fixed-width digits, so that in descending order the earlier score comes
// first, exactly as in the in-memory index: ZREVRANK gives a player's place and ZREVRANGE the
// first N. (Encoding the time into the score itself would leave too few of a double's 53 exact
// bits for 31-bit scores and millisecond times.) A hash per board maps each player to its
// member; a player's best only rises (a stale update from another server never lowers it).
//
// The seven-day board keeps the same rolling 7 × 24 h window as the store: each player's
// recent scores are kept in a list, and a sorted set of expiry times lets every query first
// move the players whose seven-day best has turned seven days old on to their next recent
// score. Every step runs as a Lua script, so each is atomic on the Redis server.
//
// Redis restarted or flushed (its marker key gone): the index is rebuilt from the store
// before the next answer. One server rebuilds at a time, under a lock key that it renews as it
// goes (so that the lock of a server killed mid-rebuild soon lapses); while an index is being
// built, lists and places are answered from the store's tables, never from the part built. Redis
// unreachable: answers come from the store's tables (slow but right), with one console line a
// minute; writes still reach the store, and the index is rebuilt once Redis answers again.
#pragma once

#include "server/RankIndex.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct redisContext;
struct redisReply;

namespace rankserver {

// How long a server waits for Redis, in milliseconds. While Redis cannot be reached, new
// connections are tried after a pause that doubles from a tenth of a second up to five seconds,
// rather than on every request.
struct RedisTimeouts {
    // Making a connection.
    int connectMs = 1000;
    // One command's answer.
    int commandMs = 1000;
};

class RedisRankIndex final : public RankIndex {
public:
    // `uri`: redis://HOST[:PORT][/DB]. `store` is rebuilt from (and its tables answer when
    // `fallback` is given and Redis is down).
    RedisRankIndex(const std::string& uri, Store& store, TableRanks* fallback,
                   std::size_t poolSize = 4, RedisTimeouts timeouts = {});
    ~RedisRankIndex() override;

    void rebuild(Store& store, TimeMs now) override;
    void update(const PlayerRecord& player) override;
    // Throws StoreUnavailable when Redis cannot be told.
    void remove(const std::string& appTag, const std::string& imei) override;
    Standing standing(Board board, const std::string& appTag, const std::string& imei,
                      TimeMs now) override;
    std::vector<RankedEntry> top(Board board, const std::string& appTag, std::size_t count,
                                 TimeMs now) override;
    std::size_t playerCount(const std::string& appTag) override;

    // A failure to reach Redis or a reply it should not give.
    class Unreachable;

private:
    class Connection;
    using Reply = std::unique_ptr<redisReply, void (*)(void*)>;
    // Runs one Lua script (loaded once per connection) and gives its reply.
    Reply script(int which, const std::vector<std::string>& args);
    std::unique_ptr<Connection> take();
    void giveBack(std::unique_ptr<Connection> c);
    // Rebuilds when this server missed writes; false when the index cannot answer now
    // (Redis unreachable, or a rebuild under way here or on another server).
    bool ensureBuilt(TimeMs now);
    // True when this call rebuilt the index.
    bool tryRebuild(TimeMs now);
    // False when another server holds the rebuild lock.
    bool rebuildLocked(TimeMs now);
    void noteMissed();
    void noteDown(const char* what);

    std::string host_;
    int port_ = 6379;
    int db_ = 0;
    Store& store_;
    TableRanks* fallback_;
    std::size_t poolSize_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    // Held by the request of this server that rebuilds; the others answer from the tables
    // (or wait, when there are none).
    std::mutex rebuildMutex_;
    // Writes this server may have failed to tell Redis of, counted, and how many of them the
    // last rebuild made good; the first count is the start (rebuild at first use).
    std::mutex stateMutex_;
    std::uint64_t misses_ = 1;
    std::uint64_t rebuiltThrough_ = 0;
    std::uint64_t rebuilds_ = 0;
    RedisTimeouts timeouts_;
    // No new connection is tried before `retryAt_` after one failed; `backoff_` doubles with
    // every failure in a row.
    std::mutex backoffMutex_;
    std::chrono::steady_clock::time_point retryAt_{};
    std::chrono::milliseconds backoff_{0};
    std::mutex logMutex_;
    std::chrono::steady_clock::time_point lastDownLine_{};
    bool everLogged_ = false;
};

}  // namespace rankserver
