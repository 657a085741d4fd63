// The ordered changes shared by rank servers that each keep their own index: a Redis stream of
// players' states after their writes, and beside it a head (a count of the changes appended,
// the last one's stream id and an epoch made when the count starts). Both keys carry one hash
// tag, so that on a Redis Cluster they live on one node and the append is one script there.
// Redis holds no player beyond the stream's bounded tail: the store of record is the database.
#pragma once

#include "server/RedisRankIndex.h"
#include "server/Store.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rankserver {

// Redis could not be reached, or answered what it should not.
class StreamUnavailable : public StoreUnavailable {
public:
    using StoreUnavailable::StoreUnavailable;
};

// A change in the stream that cannot be read (written by something else): what it carried is
// lost to the reader, as in a gap.
class StreamDamaged : public StreamUnavailable {
public:
    using StreamUnavailable::StreamUnavailable;
};

class RedisChangeStream {
public:
    // Where the stream stands: how many changes were ever appended under this epoch and the id
    // of the last one. An empty epoch: Redis started empty and no server has made the head.
    struct Head {
        std::string epoch;
        std::uint64_t count = 0;
        std::string lastId = "0-0";
    };
    // One change as read back: its number in the epoch, its stream id and the player's state.
    struct Change {
        std::uint64_t number = 0;
        std::string id;
        PlayerRecord player;
    };

    // `uri`: redis://HOST[:PORT][/DB]. `maxLength`: the changes kept (older ones are trimmed).
    RedisChangeStream(const std::string& uri, RedisTimeouts timeouts,
                      std::size_t maxLength = 100000);
    ~RedisChangeStream();
    RedisChangeStream(const RedisChangeStream&) = delete;
    RedisChangeStream& operator=(const RedisChangeStream&) = delete;

    // Appends the player's state and counts it, in one step; gives the change's number. Throws
    // StreamUnavailable (and then may or may not have appended it).
    std::uint64_t append(const PlayerRecord& player);
    // The head as it is now (one round trip); `make`: made first when missing. Throws
    // StreamUnavailable.
    Head head(bool make = false);
    // Up to `limit` changes after stream id `after`, oldest first. Throws StreamUnavailable.
    std::vector<Change> after(const std::string& after, std::size_t limit);

    // The stream's and head's keys.
    static const char* const STREAM_KEY;
    static const char* const HEAD_KEY;

    // The fields a change carries of a player, and the player read back from them.
    static std::vector<std::string> encode(const PlayerRecord& player);
    static std::optional<PlayerRecord> decode(const std::vector<std::string>& fields);

private:
    class Connection;
    // A pooled connection (`reused` set) or a new one.
    std::unique_ptr<Connection> take(bool& reused);
    std::unique_ptr<Connection> connect();
    void giveBack(std::unique_ptr<Connection> c);
    // Runs `step` on a connection; a pooled one that fails (Redis restarted since it was made)
    // is replaced once by a new one. A change appended twice that way is harmless.
    template <class Step>
    auto run(Step step);

    std::string host_;
    int port_ = 6379;
    int db_ = 0;
    RedisTimeouts timeouts_;
    std::size_t maxLength_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    // After a failed connection none is tried before `retryAt_`; `backoff_` doubles up to 5 s.
    std::mutex backoffMutex_;
    std::chrono::steady_clock::time_point retryAt_{};
    std::chrono::milliseconds backoff_{0};
};

}  // namespace rankserver
