/*
 * Ranks players from an in-memory index that follows the changes other servers append to a Redis
 * stream. A write goes into the index and then onto the stream; a read is preceded by beforeRead,
 * which compares the stream's head with the position reached and applies what lies between. While
 * exact_ is false, standings and tops come from the store's tables instead. A gap, a new epoch or
 * damage starts a thread that loads a fresh index and swaps it in. A sweep passes on committed
 * writes that never reached the stream. Where both are held, positionMutex_ is taken before
 * indexMutex_.
 */
#include "server/StreamRankIndex.h"

#include <iostream>

namespace rankserver {

namespace {

// Changes read from the stream per request to Redis.
constexpr std::size_t READ_BATCH = 1000;
// Committed changes kept for a later append while Redis is away; past it the oldest are
// dropped, and the other servers get them at their next load from the store.
constexpr std::size_t MAX_PENDING = 100000;
// Bits of a version given to one index; the rest count the indexes loaded.
constexpr int GENERATION_SHIFT = 40;

}  // namespace

// Starts with an empty index, so current() has one to give before rebuild has run.
StreamRankIndex::StreamRankIndex(const std::string& uri, Store& store, TableRanks& tables,
                                 RedisTimeouts timeouts, std::size_t maxLength)
    : stream_(uri, timeouts, maxLength),
      store_(store),
      tables_(tables),
      index_(std::make_shared<MemoryRankIndex>()) {}

// The sweeper is joined first because a sweep runs check(), which can start a reloader. Each flag
// is set under its waiter's mutex, so the wake-up cannot fall between the waiter's test and its
// sleep.
StreamRankIndex::~StreamRankIndex() {
    {
        std::lock_guard lock(sweepMutex_);
        sweepStop_ = true;
    }
    sweepWake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
    {
        std::lock_guard lock(positionMutex_);
        stopping_ = true;
    }
    reloaded_.notify_all();
    if (reloader_.joinable()) reloader_.join();
}

// The shared pointer keeps an index alive for its caller even when a reload replaces it meanwhile.
std::shared_ptr<MemoryRankIndex> StreamRankIndex::current() {
    std::lock_guard lock(indexMutex_);
    return index_;
}

void StreamRankIndex::rebuild(Store& store, TimeMs now) {
    lastNow_.store(now);
    Position start;
    try {
        // The head is noted before the store is read: a change appended during the load is then
        // replayed by the next check, where the opposite order could skip it.
        RedisChangeStream::Head h = stream_.head(true);
        start = Position{true, h.epoch, h.count, h.lastId};
    } catch (const StreamUnavailable& e) {
        // Loaded all the same; the first look that reaches Redis loads again from there.
        noteDown(e.what());
    }
    auto fresh = std::make_shared<MemoryRankIndex>();
    fresh->rebuild(store, now);
    std::lock_guard lock(positionMutex_);
    {
        std::lock_guard indexLock(indexMutex_);
        index_ = std::move(fresh);
        ++generation_;
    }
    position_ = start;
    exact_.store(start.known);
}

void StreamRankIndex::update(const PlayerRecord& player) {
    current()->updateIfNewer(player);
    try {
        // The backlog goes first, to keep the order of the writes. If either append throws, this
        // player joins the end of the queue and the caller gets the exception, though the local
        // index already holds the change.
        appendPending();
        stream_.append(player);
    } catch (const StreamUnavailable& e) {
        {
            std::lock_guard lock(pendingMutex_);
            if (pending_.size() >= MAX_PENDING) pending_.pop_front();
            pending_.push_back(player);
        }
        noteDown(e.what());
        throw;
    }
}

void StreamRankIndex::appendPending() {
    std::lock_guard lock(pendingMutex_);
    while (!pending_.empty()) {
        stream_.append(pending_.front());  // throws while Redis is still away
        // Popped only after its append returned: with A and B queued and B failing, A is gone and
        // B stays first for the next try.
        pending_.pop_front();
    }
}

// Touches this process's index only; nothing is appended to the stream.
void StreamRankIndex::remove(const std::string& appTag, const std::string& imei) {
    current()->remove(appTag, imei);
}

void StreamRankIndex::beforeRead(TimeMs now) {
    lastNow_.store(now);
    std::unique_lock lock(gateMutex_);
    // The check under way may have read the head before this read came: wait for the next.
    const std::uint64_t needed = started_ + 1;
    while (finished_ < needed) {
        if (inFlight_) {
            gateDone_.wait(lock);
            continue;
        }
        inFlight_ = true;
        const std::uint64_t mine = ++started_;
        lock.unlock();
        check();
        lock.lock();
        inFlight_ = false;
        finished_ = mine;
        gateDone_.notify_all();
    }
}

void StreamRankIndex::check() {
    try {
        try {
            appendPending();
        } catch (const StreamUnavailable&) {
            // told by the head below
        }
        RedisChangeStream::Head head = stream_.head();
        std::lock_guard lock(positionMutex_);
        if (reloading_) return;
        catchUpLocked(head);
    } catch (const StreamDamaged& e) {
        // The lock taken inside the try block was released as the exception left it, so it can be
        // taken again here.
        std::lock_guard lock(positionMutex_);
        startReloadLocked(e.what());
    } catch (const StreamUnavailable& e) {
        // The position is kept, so a later check can catch up from it without a reload if the
        // stream is still continuous.
        exact_.store(false);
        noteDown(e.what());
    }
}

// Needs positionMutex_ held. Change numbers must follow without a gap: at count 10, number 10 is
// skipped, 11 is applied, and 12 in its place forces a reload. The position moves with each
// change, so an exception midway loses no progress.
void StreamRankIndex::catchUpLocked(const RedisChangeStream::Head& head) {
    Position& at = position_;
    if (!at.known) return startReloadLocked("the stream's position was unknown at start");
    if (head.epoch != at.epoch)
        return startReloadLocked("Redis started a new stream (restarted empty?)");
    if (head.count < at.count)
        return startReloadLocked("the stream is behind this server (an old snapshot?)");
    std::shared_ptr<MemoryRankIndex> index = current();
    while (at.count < head.count) {
        std::vector<RedisChangeStream::Change> changes = stream_.after(at.lastId, READ_BATCH);
        if (changes.empty()) return startReloadLocked("the stream's tail was trimmed");
        for (RedisChangeStream::Change& c : changes) {
            if (c.number <= at.count) continue;
            if (c.number != at.count + 1)
                return startReloadLocked("changes are missing from the stream");
            index->updateIfNewer(c.player);
            at.count = c.number;
            at.lastId = c.id;
        }
    }
    at.epoch = head.epoch;
    exact_.store(true);
}

void StreamRankIndex::startReloadLocked(const char* why) {
    exact_.store(false);
    if (reloading_) return;
    reloading_ = true;
    std::cerr << "rank-server: " << why << "; loading the index from the store\n";
    // The former thread cleared reloading_ under the mutex held here and takes no lock afterwards,
    // so this join cannot deadlock.
    if (reloader_.joinable()) reloader_.join();
    reloader_ = std::thread([this] { reloadLoop(); });
}

void StreamRankIndex::reloadLoop() {
    for (;;) {
        try {
            RedisChangeStream::Head h = stream_.head(true);
            auto fresh = std::make_shared<MemoryRankIndex>();
            fresh->rebuild(store_, lastNow_.load());
            std::lock_guard lock(positionMutex_);
            {
                std::lock_guard indexLock(indexMutex_);
                index_ = std::move(fresh);
                ++generation_;
            }
            position_ = Position{true, h.epoch, h.count, h.lastId};
            // exact_ stays false until a check has caught up from this head.
            reloading_ = false;
            ++reloads_;
            reloaded_.notify_all();
            return;  // the next read's check catches up from the noted head
        } catch (const StoreError& e) {
            // Redis or the database away: try again shortly.
            noteDown(e.what());
        }
        std::unique_lock lock(positionMutex_);
        if (reloaded_.wait_for(lock, std::chrono::milliseconds(500),
                               [this] { return stopping_; })) {
            // Stopping ends the wait of waitForReload too, although no index was loaded.
            reloading_ = false;
            reloaded_.notify_all();
            return;
        }
    }
}

void StreamRankIndex::startSweeping(std::chrono::milliseconds period) {
    if (sweeper_.joinable()) return;
    sweeper_ = std::thread([this, period] {
        std::unique_lock lock(sweepMutex_);
        while (!sweepWake_.wait_for(lock, period, [this] { return sweepStop_; })) {
            // Unlocked during the sweep so that the destructor can set the stop flag without
            // waiting for it.
            lock.unlock();
            sweep();
            lock.lock();
        }
    });
}

std::size_t StreamRankIndex::sweep(int fromMsAgo, int graceMs) {
    {
        std::lock_guard lock(positionMutex_);
        if (reloading_) return 0;  // the load takes in the store as it is
    }
    // What is in the stream already is taken in first, not appended again.
    beforeRead(lastNow_.load());
    std::shared_ptr<MemoryRankIndex> index = current();
    std::size_t appended = 0;
    try {
        store_.forEachChangedBetween(
            fromMsAgo, graceMs, lastNow_.load(),
            [&](const std::string& appTag, const std::string& imei, std::int64_t revision) {
                // A write is wanted when the index lacks the player or holds an older revision:
                // held 7 against stored 9 is passed on, held 9 is not.
                std::optional<std::int64_t> held = index->revision(appTag, imei);
                return !held || *held < revision;
            },
            [&](const PlayerRecord& p) {
                // Appended before the index takes it: if the append throws, the index still lacks
                // the write and a later sweep can find it again.
                stream_.append(p);
                index->updateIfNewer(p);
                ++appended;
            });
    } catch (const StoreError& e) {
        noteDown(e.what());  // tried again at the next sweep
    }
    if (appended) {
        std::cerr << "rank-server: passed on " << appended
                  << " committed writes missing from the stream\n";
    }
    return appended;
}

void StreamRankIndex::waitForReload() {
    std::unique_lock lock(positionMutex_);
    reloaded_.wait(lock, [this] { return !reloading_; });
}

Standing StreamRankIndex::standing(Board board, const std::string& appTag, const std::string& imei,
                                   TimeMs now) {
    if (!exact_.load()) return tables_.standingFromTables(board, appTag, imei, now);
    return current()->standing(board, appTag, imei, now);
}

std::vector<RankedEntry> StreamRankIndex::top(Board board, const std::string& appTag,
                                              std::size_t count, TimeMs now) {
    if (!exact_.load()) return tables_.topFromTables(board, appTag, count, now);
    return current()->top(board, appTag, count, now);
}

std::size_t StreamRankIndex::playerCount(const std::string& appTag) {
    return current()->playerCount(appTag);
}

std::optional<std::uint64_t> StreamRankIndex::version(Board board, const std::string& appTag,
                                                      TimeMs now) {
    if (!exact_.load()) return std::nullopt;
    std::uint64_t generation = 0;
    std::shared_ptr<MemoryRankIndex> index;
    {
        // Index and generation are copied under one lock, so they belong together.
        std::lock_guard lock(indexMutex_);
        index = index_;
        generation = generation_;
    }
    std::optional<std::uint64_t> v = index->version(board, appTag, now);
    if (!v) return v;
    // Generation 2 with index version 5 gives 2 * 2^40 + 5 = 2199023255557, distinct from version
    // 5 of any other generation as long as index versions stay below 2^40.
    return (generation << GENERATION_SHIFT) | *v;
}

void StreamRankIndex::noteDown(const std::string& why) {
    std::lock_guard lock(logMutex_);
    auto now = std::chrono::steady_clock::now();
    // One line a minute at most, whatever the reason; a different reason within that minute is
    // dropped too.
    if (everLogged_ && now - lastDownLine_ < std::chrono::minutes(1)) return;
    everLogged_ = true;
    lastDownLine_ = now;
    std::cerr << "rank-server: " << why << "; answering from the store's tables\n";
}

}  // namespace rankserver
