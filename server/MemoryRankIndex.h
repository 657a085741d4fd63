// The rank index in memory: per application tag, one order-statistic set per board
// (RankBoard), so a player's place costs O(log n) and the first N entries O(N + log n). Seven-day
// entries leave their board when their score turns seven days old, driven by a heap of expiry times
// that every query first catches up with. Queries share a lock; writes and expiries take it alone.
#pragma once

#include "server/RankIndex.h"

#include "server/RankBoard.h"

#include <atomic>
#include <memory>
#include <queue>
#include <shared_mutex>
#include <unordered_map>

namespace rankserver {

class MemoryRankIndex final : public RankIndex {
public:
    MemoryRankIndex();
    ~MemoryRankIndex() override;

    void rebuild(Store& store, TimeMs now) override;
    void update(const PlayerRecord& player) override;
    Standing standing(Board board, const std::string& appTag, const std::string& imei,
                      TimeMs now) override;
    std::vector<RankedEntry> top(Board board, const std::string& appTag, std::size_t count,
                                 TimeMs now) override;
    std::size_t playerCount(const std::string& appTag) override;
    bool answersFromMemory() const override { return true; }
    std::optional<std::uint64_t> version(TimeMs now) override;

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
    };
    struct Tag {
        Ranking overall;
        Ranking sevenDay;
        std::unordered_map<std::string, Player> players;
    };
    struct Expiry {
        TimeMs at;
        Tag* tag;
        Player* player;
        std::int64_t seq;
        bool operator>(const Expiry& o) const { return at > o.at; }
    };

    void updateLocked(const PlayerRecord& record);
    void catchUp(TimeMs now);
    void expireLocked(TimeMs now);
    void enterSevenDay(Tag& tag, Player& p);
    void compactExpiries();
    void publishNextExpiry();

    std::shared_mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<Tag>> tags_;
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> expiries_;
    std::atomic<TimeMs> nextExpiry_;
    std::atomic<std::uint64_t> version_{0};
    std::size_t playerTotal_ = 0;
};

}  // namespace rankserver
