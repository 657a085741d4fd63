/*
 * Keeps each tag's players and its two ordered boards in step. A write lands in updateLocked,
 * which takes the player's old keys off the boards, stores the new state, puts the new keys on and
 * notes in a heap when the seven-day head runs out. Queries for a place, a list or a version first
 * call catchUp, which needs the exclusive lock only once the published expiry time is reached, and
 * then read under the shared lock. The helpers that change boards or heap expect the exclusive
 * lock to be held already.
 */
#include "server/MemoryRankIndex.h"

#include "server/RecentScores.h"

#include <limits>
#include <mutex>

namespace rankserver {

MemoryRankIndex::MemoryRankIndex() : nextExpiry_(std::numeric_limits<TimeMs>::max()) {}

MemoryRankIndex::~MemoryRankIndex() = default;

void MemoryRankIndex::rebuild(Store& store, TimeMs now) {
    std::unique_lock lock(mutex_);
    // The count carries on over a rebuild, so the rebuilt boards get higher versions than before
    // and lists kept under the old ones no longer match.
    ++changes_;
    tags_.clear();
    expiries_ = {};
    playerTotal_ = 0;
    store.forEachPlayer(now, [this](const PlayerRecord& p) { updateLocked(p); });
    // With an empty store no update publishes an expiry time, so this call is what clears the old
    // one.
    expireLocked(now);
}

void MemoryRankIndex::update(const PlayerRecord& player) {
    std::unique_lock lock(mutex_);
    updateLocked(player);
}

bool MemoryRankIndex::updateIfNewer(const PlayerRecord& player) {
    std::unique_lock lock(mutex_);
    return updateLocked(player, true);
}

std::optional<std::int64_t> MemoryRankIndex::revision(const std::string& appTag,
                                                      const std::string& imei) {
    std::shared_lock lock(mutex_);
    auto tag = tags_.find(appTag);
    if (tag == tags_.end()) return std::nullopt;
    const Player* p = tag->second->table.find(imei);
    if (!p) return std::nullopt;
    return p->revision;
}

bool MemoryRankIndex::updateLocked(const PlayerRecord& record, bool onlyNewer) {
    std::unique_ptr<Tag>& slot = tags_[record.appTag];
    if (!slot) slot = std::make_unique<Tag>();
    Tag& tag = *slot;
    Player* found = tag.table.find(record.imei);
    // With revision 7 held, 6 and 7 are refused and 8 is taken. Refusing before the versions
    // change keeps cached lists and places usable.
    if (found && onlyNewer && record.revision <= found->revision) return false;
    // Names and words show on both boards.
    tag.overallVersion = tag.sevenDayVersion = ++changes_;
    if (!found) {
        auto [it, inserted] = tag.players.try_emplace(record.imei);
        (void)inserted;
        found = &it->second;
        const std::string& key = it->first;
        // Up to 24 bytes are copied into the player; a longer or empty identifier stays a view of
        // the map's key, which does not move while the player is held. The key must be set before
        // the table takes the player.
        if (!key.empty() && key.size() <= sizeof found->shortKey) {
            key.copy(found->shortKey, key.size());
            found->shortKeySize = static_cast<std::uint8_t>(key.size());
        } else {
            found->longKey = key;
        }
        tag.table.insert(found);
        ++playerTotal_;
    }
    Player& p = *found;
    // The board key is built from the stored score, so the old one must come off before the score
    // is overwritten.
    if (p.best) tag.overall.erase(Key{p.best->value, p.best->at, p.best->seq, &p});
    p.best = record.best;
    if (p.best) tag.overall.insert(Key{p.best->value, p.best->at, p.best->seq, &p});
    if (!p.recent.empty()) {
        const ScoreRecord& head = p.recent.front();
        tag.sevenDay.erase(Key{head.value, head.at, head.seq, &p});
    }
    p.recent = record.recent;
    p.revision = record.revision;
    p.name = record.name;
    p.words = record.words;
    enterSevenDay(tag, p);
    // With 100 players the heap may reach 1224 entries; the next one triggers a compaction that
    // leaves at most 100.
    if (expiries_.size() > 2 * playerTotal_ + 1024) compactExpiries();
    publishNextExpiry();
    return true;
}

void MemoryRankIndex::remove(const std::string& appTag, const std::string& imei) {
    std::unique_lock lock(mutex_);
    auto tagIt = tags_.find(appTag);
    if (tagIt == tags_.end()) return;
    Tag& tag = *tagIt->second;
    Player* found = tag.table.find(imei);
    if (!found) return;
    Player& p = *found;
    if (p.best) tag.overall.erase(Key{p.best->value, p.best->at, p.best->seq, &p});
    if (!p.recent.empty()) {
        const ScoreRecord& head = p.recent.front();
        tag.sevenDay.erase(Key{head.value, head.at, head.seq, &p});
    }
    // The table goes first, since it points at the player that the map's erase destroys.
    tag.table.erase(imei);
    tag.players.erase(imei);
    --playerTotal_;
    tag.overallVersion = tag.sevenDayVersion = ++changes_;
    // The heap may still point at the player: it is made again from the players left.
    compactExpiries();
    publishNextExpiry();
}

// Puts the player's first recent score on the seven-day board and notes when it leaves.
void MemoryRankIndex::enterSevenDay(Tag& tag, Player& p) {
    if (p.recent.empty()) return;
    const ScoreRecord& head = p.recent.front();
    tag.sevenDay.insert(Key{head.value, head.at, head.seq, &p});
    expiries_.push(Expiry{head.at + SEVEN_DAYS_MS, &tag, &p, head.seq});
}

// Writes leave outdated heap entries behind (a head that was replaced); drop them once they
// outnumber the live ones, so the heap stays in proportion to the players.
void MemoryRankIndex::compactExpiries() {
    std::vector<Expiry> live;
    live.reserve(playerTotal_);
    for (auto& [name, tag] : tags_) {
        for (auto& [imei, p] : tag->players) {
            if (!p.recent.empty()) {
                const ScoreRecord& head = p.recent.front();
                live.push_back(Expiry{head.at + SEVEN_DAYS_MS, tag.get(), &p, head.seq});
            }
        }
    }
    expiries_ = decltype(expiries_)(std::greater<>(), std::move(live));
}

void MemoryRankIndex::publishNextExpiry() {
    nextExpiry_.store(expiries_.empty() ? std::numeric_limits<TimeMs>::max() : expiries_.top().at);
}

void MemoryRankIndex::catchUp(TimeMs now) {
    if (now < nextExpiry_.load()) return;
    std::unique_lock lock(mutex_);
    expireLocked(now);
}

void MemoryRankIndex::expireLocked(TimeMs now) {
    while (!expiries_.empty() && expiries_.top().at <= now) {
        Expiry e = expiries_.top();
        expiries_.pop();
        Player& p = *e.player;
        // An entry whose seq is no longer the head's is outdated. The same head may also be in the
        // heap twice after a rewrite; the first entry drops the score and the second is skipped
        // here.
        if (p.recent.empty() || p.recent.front().seq != e.seq) continue;
        e.tag->sevenDayVersion = ++changes_;
        const ScoreRecord& head = p.recent.front();
        e.tag->sevenDay.erase(Key{head.value, head.at, head.seq, &p});
        // The head is due; later scores may be too when no query came for a while. With scores
        // from days 0, 1 and 5 and now on day 9, the first two go and day 5 becomes the head, due
        // on day 12.
        std::size_t drop = 1;
        while (drop < p.recent.size() && !RecentScores::inWindow(p.recent[drop], now)) ++drop;
        p.recent.erase(p.recent.begin(), p.recent.begin() + static_cast<std::ptrdiff_t>(drop));
        enterSevenDay(*e.tag, p);
    }
    publishNextExpiry();
}

Standing MemoryRankIndex::standing(rankserver::Board board, const std::string& appTag,
                                   const std::string& imei, TimeMs now) {
    catchUp(now);
    std::shared_lock lock(mutex_);
    Standing s;
    auto tagIt = tags_.find(appTag);
    if (tagIt == tags_.end()) return s;
    Tag& tag = *tagIt->second;
    Player* found = tag.table.find(imei);
    if (!found) return s;
    Player& p = *found;
    s.name = p.name;
    s.words = p.words;
    const ScoreRecord* score = nullptr;
    if (board == rankserver::Board::overall) {
        if (p.best) score = &*p.best;
    } else if (!p.recent.empty()) {
        score = &p.recent.front();
    }
    if (score) {
        const bool overall = board == rankserver::Board::overall;
        const int slot = overall ? 0 : 1;
        const std::uint64_t version = overall ? tag.overallVersion : tag.sevenDayVersion;
        // Acquire pairs with the release store below, so a reader that sees the version also sees
        // the place written before it. A fresh player's 0 never matches, because the boards of a
        // tag with players have versions from 1 up.
        if (p.placeVersion[slot].load(std::memory_order_acquire) == version) {
            s.rank = p.place[slot].load(std::memory_order_relaxed);
        } else {
            const Ranking& b = overall ? tag.overall : tag.sevenDay;
            std::size_t rank = b.rankOf(Key{score->value, score->at, score->seq, &p});
            s.rank = rank;
            if (rank <= UINT32_MAX) {
                p.place[slot].store(static_cast<std::uint32_t>(rank), std::memory_order_relaxed);
                p.placeVersion[slot].store(version, std::memory_order_release);
            }
        }
    }
    return s;
}

std::vector<RankedEntry> MemoryRankIndex::top(rankserver::Board board, const std::string& appTag,
                                              std::size_t count, TimeMs now) {
    catchUp(now);
    std::shared_lock lock(mutex_);
    std::vector<RankedEntry> entries;
    auto tagIt = tags_.find(appTag);
    if (tagIt == tags_.end()) return entries;
    const Ranking& b =
        board == rankserver::Board::overall ? tagIt->second->overall : tagIt->second->sevenDay;
    entries.reserve(std::min(count, b.size()));
    b.first(count, [&](const Key& e) {
        entries.push_back(RankedEntry{e.owner->name, e.owner->words, e.value});
    });
    return entries;
}

std::optional<std::uint64_t> MemoryRankIndex::version(rankserver::Board board,
                                                      const std::string& appTag, TimeMs now) {
    // Catching up first raises the seven-day version when a score has run out, so a list built
    // before that is not reused.
    catchUp(now);
    std::shared_lock lock(mutex_);
    auto it = tags_.find(appTag);
    // An unknown tag's boards are empty under any version: 0 is never a known tag's.
    if (it == tags_.end()) return 0;
    return board == rankserver::Board::overall ? it->second->overallVersion
                                               : it->second->sevenDayVersion;
}

std::size_t MemoryRankIndex::playerCount(const std::string& appTag) {
    // Counts the players held, whether on a board or not, so no catch-up is needed.
    std::shared_lock lock(mutex_);
    auto it = tags_.find(appTag);
    return it == tags_.end() ? 0 : it->second->players.size();
}

}  // namespace rankserver
