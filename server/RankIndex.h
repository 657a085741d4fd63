// The ranks of the two boards of every application tag: the overall board (best score of all
// time) and the seven-day board (best score posted in the last seven days, a rolling window).
// Higher scores rank first; of equal scores the earlier one ranks first; a player without a
// score on a board has no place on it. The index mirrors the store: rebuilt from it at start
// and told of every write's result. Implementations: MemoryRankIndex, RedisRankIndex.
#pragma once

#include "server/Clock.h"
#include "server/Store.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rankserver {

enum class Board { overall, sevenDay };

// What a list shows of one player.
struct RankedEntry {
    std::optional<std::string> name;
    std::optional<std::string> words;
    std::int64_t value = 0;
};

// One player as seen from a board: the place (0 is first; none without a score on the
// board) and what the player has set.
struct Standing {
    std::optional<std::uint64_t> rank;
    std::optional<std::string> name;
    std::optional<std::string> words;
};

// Ranks read from a store's own tables, without an index: slow, but right; what a server
// answers from while its shared index cannot be reached.
class TableRanks {
public:
    virtual ~TableRanks() = default;
    virtual Standing standingFromTables(Board board, const std::string& appTag,
                                        const std::string& imei, TimeMs now) = 0;
    virtual std::vector<RankedEntry> topFromTables(Board board, const std::string& appTag,
                                                   std::size_t count, TimeMs now) = 0;
};

class RankIndex {
public:
    virtual ~RankIndex() = default;

    // Forgets everything and loads every player of the store as of `now`.
    virtual void rebuild(Store& store, TimeMs now) = 0;
    // Takes over a player's state after a write (as the store returned it).
    virtual void update(const PlayerRecord& player) = 0;

    // Forgets a player taken out of the store (on every board, with its name and words).
    virtual void remove(const std::string& appTag, const std::string& imei) {
        (void)appTag;
        (void)imei;
        throw StoreError("this rank index cannot remove players");
    }

    // Called before a read's first look at the boards, so that an index shared with other
    // servers can first take in every change they acknowledged before the read came.
    virtual void beforeRead(TimeMs now) { (void)now; }

    // The player's place on the board at `now`; O(log n).
    virtual Standing standing(Board board, const std::string& appTag, const std::string& imei,
                              TimeMs now) = 0;
    // The first `count` entries of the board at `now`, in rank order; O(count + log n).
    virtual std::vector<RankedEntry> top(Board board, const std::string& appTag, std::size_t count,
                                         TimeMs now) = 0;
    // Players known for the tag (with or without a score).
    virtual std::size_t playerCount(const std::string& appTag) = 0;
    // Whether reads are answered from this process's memory without waiting on anything
    // but a short lock (no network, no disk), so that they may run on an event loop.
    virtual bool answersFromMemory() const { return false; }

    // A number that changes whenever the tag's board may have changed by `now` (a write of one
    // of its players, a score leaving the seven-day window), so that answers built from that
    // board can be reused while it stays; other tags' and boards' numbers stay. Numbers never
    // repeat, across tags and rebuilds alike. None when the index cannot tell (shared with
    // other servers, say): then nothing is reused.
    virtual std::optional<std::uint64_t> version(Board board, const std::string& appTag,
                                                 TimeMs now) {
        (void)board;
        (void)appTag;
        (void)now;
        return std::nullopt;
    }
};

}  // namespace rankserver
