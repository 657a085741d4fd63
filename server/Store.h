// The rank server's persistent store: per application tag and player identifier, the name,
// the words, the best score of all time and the recent scores that can still become the
// seven-day best. Every write is one transaction that is durable when the call returns, so
// an answer sent after it survives a crash. Implementations: SqliteStore, PostgresStore.
#pragma once

#include "server/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rankserver {

// One posted score. `seq` is unique and grows with every stored score, so that two scores
// posted within the same millisecond still rank the earlier one first.
struct ScoreRecord {
    std::int64_t value = 0;
    TimeMs at = 0;
    std::int64_t seq = 0;
    bool operator==(const ScoreRecord&) const = default;
};

// Everything kept about one player.
struct PlayerRecord {
    std::string appTag;
    std::string imei;
    // None until the player sets a name.
    std::optional<std::string> name;
    // None until the player sets words.
    std::optional<std::string> words;
    // The best score of all time (the earliest of equal ones); none before the first score.
    std::optional<ScoreRecord> best;
    // The scores of the last seven days that can still be the seven-day best, oldest first;
    // their values never rise from one to the next, so the first one is the current best.
    std::vector<ScoreRecord> recent;
    // Grows with every write of this player, in the order the writes were committed, so that
    // a shared index can tell a late, older state from a newer one; 0 from a store that only
    // one process writes (nothing to tell apart there).
    std::int64_t revision = 0;
    bool operator==(const PlayerRecord&) const = default;
};

// A player taken out of the store by the operator, as noted for the running servers.
struct RemovedPlayer {
    // Grows with every removal.
    std::int64_t id = 0;
    std::string appTag;
    std::string imei;
};

// A store that cannot do what was asked (the file is damaged, the disk is full, ...).
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store cannot be reached now (its database is down or restarting); the same call may
// work later, and nothing of this one was committed.
class StoreUnavailable : public StoreError {
public:
    using StoreError::StoreError;
};

// The store did not answer within its deadline (a statement, or the wait for a pooled
// connection); like any unavailability, nothing of the call was committed.
class StoreTimeout : public StoreUnavailable {
public:
    using StoreUnavailable::StoreUnavailable;
};

class Store {
public:
    virtual ~Store() = default;

    // The schema version of the open store (after its migrations ran).
    virtual int schemaVersion() = 0;

    // The writes. Each creates the player when missing, commits durably and returns the
    // player's state after the write. They throw StoreError and then change nothing.
    virtual PlayerRecord setName(const std::string& appTag, const std::string& imei,
                                 const std::string& name) = 0;
    virtual PlayerRecord setWords(const std::string& appTag, const std::string& imei,
                                  const std::string& words) = 0;
    // Keeps `value` as a recent score (dropping recent scores it outranks, those posted seven
    // days or more before `at` and earlier equal ones but the first, as RecentScores says) and
    // as the best when it beats the best.
    virtual PlayerRecord postScore(const std::string& appTag, const std::string& imei,
                                   std::int64_t value, TimeMs at) = 0;
    // Name, words and score in one transaction.
    virtual PlayerRecord setAll(const std::string& appTag, const std::string& imei,
                                const std::string& name, const std::string& words,
                                std::int64_t value, TimeMs at) = 0;

    // The player's state, with only the recent scores still inside the window at `now`.
    virtual std::optional<PlayerRecord> player(const std::string& appTag, const std::string& imei,
                                               TimeMs now) = 0;
    // Every player, as `player` gives them; for rebuilding a rank index.
    virtual void forEachPlayer(TimeMs now,
                               const std::function<void(const PlayerRecord&)>& visit) = 0;

    // The operator's bulk load: each record `next` fills (until it gives false) replaces that
    // player's name, words and scores, new sequence numbers given in the order read; all in one
    // transaction, so that an exception (from `next` too) leaves the store as it was. Gives
    // the number of records stored.
    virtual std::size_t importRecords(const std::function<bool(PlayerRecord&)>& next) {
        (void)next;
        throw StoreError("this store cannot import players");
    }
    // Takes the player out of the store with everything kept of it, and notes the removal for
    // the servers running on the store; false when there was none.
    virtual bool removePlayer(const std::string& appTag, const std::string& imei) {
        (void)appTag;
        (void)imei;
        throw StoreError("this store cannot remove players");
    }
    // The removals noted after the one numbered `after`, oldest first (0: all of them), so that
    // a running server's own index can follow them.
    virtual std::vector<RemovedPlayer> removedSince(std::int64_t after) {
        (void)after;
        return {};
    }
    // The players last written between `fromMsAgo` and `toMsAgo` milliseconds ago by the
    // store's clock that `wanted` asks for (given tag, identifier and revision), as `player`
    // gives them: where servers sharing the store look for a write whose server stopped before
    // passing it on. Only the players wanted are read in full. A store that only one process
    // writes has none.
    using WantedRevision = std::function<bool(const std::string& appTag, const std::string& imei,
                                              std::int64_t revision)>;
    virtual void forEachChangedBetween(int fromMsAgo, int toMsAgo, TimeMs now,
                                       const WantedRevision& wanted,
                                       const std::function<void(const PlayerRecord&)>& visit) {
        (void)fromMsAgo;
        (void)toMsAgo;
        (void)now;
        (void)wanted;
        (void)visit;
    }
    // The number of the latest removal noted (0 for none).
    virtual std::int64_t lastRemoval() { return 0; }
};

}  // namespace rankserver
