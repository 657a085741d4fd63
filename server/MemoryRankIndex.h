// The rank index in memory: per application tag, one order-statistic set per board
// (RankBoard), so a player's place costs O(log n) and the first N entries O(N + log n); a place
// once found is kept with the player until the board changes. Seven-day
// entries leave their board when their score turns seven days old, driven by a heap of expiry times
// that every query first catches up with. Queries share a lock; writes and expiries take it alone.
#pragma once

#include "server/RankIndex.h"

#include "server/PlayerTable.h"
#include "server/RankBoard.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <queue>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

namespace rankserver {

class MemoryRankIndex final : public RankIndex {
public:
    MemoryRankIndex();
    ~MemoryRankIndex() override;

    void rebuild(Store& store, TimeMs now) override;
    void update(const PlayerRecord& player) override;
    // Takes over the player's state unless the index already holds the same or a later
    // revision of it (a change applied twice, or out of order); true when it took it.
    bool updateIfNewer(const PlayerRecord& player);
    // The revision of the player's state held; none for a player not held.
    std::optional<std::int64_t> revision(const std::string& appTag, const std::string& imei);
    void remove(const std::string& appTag, const std::string& imei) override;
    Standing standing(Board board, const std::string& appTag, const std::string& imei,
                      TimeMs now) override;
    std::vector<RankedEntry> top(Board board, const std::string& appTag, std::size_t count,
                                 TimeMs now) override;
    std::size_t playerCount(const std::string& appTag) override;
    bool answersFromMemory() const override { return true; }
    std::optional<std::uint64_t> version(Board board, const std::string& appTag,
                                         TimeMs now) override;

private:
    struct Player;
    using Ranking = RankBoard<Player>;
    using Key = Ranking::Entry;
    struct Tag;
    struct Player {
        std::optional<std::string> name;
        std::optional<std::string> words;
        std::optional<ScoreRecord> best;
        // Oldest first; the first is on the seven-day board.
        std::vector<ScoreRecord> recent;
        // The revision of the state last taken over.
        std::int64_t revision = 0;
        // The player's place on each board (overall, seven-day) as last looked up, and the
        // board's version then: while the board stays, asking again costs no search. Written
        // by readers under the shared lock, where every reader finds the same place.
        std::atomic<std::uint64_t> placeVersion[2] = {0, 0};
        std::atomic<std::uint32_t> place[2] = {0, 0};
        // The identifier (for the player table): held here when short, as identifiers are,
        // so that a look-up compares it without reading another buffer.
        char shortKey[24] = {};
        std::uint8_t shortKeySize = 0;
        std::string_view longKey;
        std::string_view key() const {
            return shortKeySize ? std::string_view(shortKey, shortKeySize) : longKey;
        }
    };
    struct Tag {
        Ranking overall;
        Ranking sevenDay;
        // Each board's version: the index-wide count when the board last changed.
        std::uint64_t overallVersion = 0;
        std::uint64_t sevenDayVersion = 0;
        // Owns the players (their addresses stay); `table` finds them.
        std::unordered_map<std::string, Player> players;
        PlayerTable<Player> table;
    };
    struct Expiry {
        TimeMs at;
        Tag* tag;
        Player* player;
        std::int64_t seq;
        bool operator>(const Expiry& o) const { return at > o.at; }
    };

    bool updateLocked(const PlayerRecord& record, bool onlyNewer = false);
    void catchUp(TimeMs now);
    void expireLocked(TimeMs now);
    void enterSevenDay(Tag& tag, Player& p);
    void compactExpiries();
    void publishNextExpiry();

    std::shared_mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<Tag>> tags_;
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> expiries_;
    std::atomic<TimeMs> nextExpiry_;
    // Raised by every change of any board; a changed board takes the new count as its version.
    std::uint64_t changes_ = 0;
    std::size_t playerTotal_ = 0;
};

}  // namespace rankserver
