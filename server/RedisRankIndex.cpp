/*
 * Keeps each application tag's two ranked boards in Redis sorted sets, changed and read by Lua
 * scripts sent over pooled hiredis connections. A query first makes sure that no write of this
 * server was missed, then runs its script; an "unbuilt" answer leads to one rebuild and a second
 * try, and after that to the store's tables. A failed update only raises a miss counter, which
 * makes a later query rebuild the whole index from the store. The marker key steers all this:
 * absent, updates are refused; "building", updates apply but lists and places are withheld; "1",
 * both work.
 */
#include "server/RedisRankIndex.h"

#include "server/RedisAddress.h"

#include "server/RecentScores.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace rankserver {

// NoScript derives from this, so a handler for NoScript has to stand before one for Unreachable.
// Where only Unreachable is caught, as during a rebuild, a forgotten script ends the attempt like
// a lost connection.
class RedisRankIndex::Unreachable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace {

// Redis no longer knows a script this connection loaded (SCRIPT FLUSH).
class NoScript : public RedisRankIndex::Unreachable {
public:
    using Unreachable::Unreachable;
};

}  // namespace

namespace {

// Set once a rebuild has finished; gone after a restart or a flush.
constexpr const char* BUILT_KEY = "rank:built";
// Held by the server that rebuilds, so that servers starting together rebuild once.
constexpr const char* REBUILD_LOCK = "rank:rebuilding";
// Thirteen digits, the width member() pads to. Posting times must lie between 0 and this value, or
// the difference would no longer sort as text.
constexpr std::int64_t FAR_FUTURE_MS = 9'999'999'999'999;
// Nineteen digits, the second width in member(). Together the two make the 32 characters that the
// list script skips to find the identifier, which starts at character 33.
constexpr std::int64_t LARGEST_SEQ = 9'223'372'036'854'775'807;
// How long a rebuild lock lasts unless its holder renews it (after each batch).
constexpr const char* LOCK_MS = "10000";
// The lock is renewed and released only by the server that holds it.
constexpr const char* RENEW_LOCK = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('PEXPIRE', KEYS[1], ARGV[2]) end
return 0
)lua";
// Comparing and deleting in one script matters: between a separate GET and DEL the lock could
// lapse and be taken by another server, whose lock would then be deleted.
constexpr const char* RELEASE_LOCK = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)lua";
// Players written per pipelined batch while rebuilding.
constexpr std::size_t REBUILD_BATCH = 1000;

// Shared by every script: moving a player's seven-day entry to the head of its recent list,
// and catching the board up with the scores that have turned seven days old by `now`.
constexpr const char* COMMON = R"lua(
local function setSeven(p, imei)
  local cur = redis.call('HGET', p..'sm', imei)
  if cur then
    redis.call('ZREM', p..'s', cur)
    redis.call('HDEL', p..'sm', imei)
  end
  redis.call('ZREM', p..'e', imei)
  local head = redis.call('LINDEX', p..'r:'..imei, 0)
  if head then
    local v, exp, m = string.match(head, '^(%d+)|(%d+)|(.+)$')
    redis.call('ZADD', p..'s', v, m)
    redis.call('HSET', p..'sm', imei, m)
    redis.call('ZADD', p..'e', exp, imei)
  end
end
local function catchUp(p, now)
  local due = redis.call('ZRANGEBYSCORE', p..'e', '-inf', now)
  for _, imei in ipairs(due) do
    local rk = p..'r:'..imei
    while true do
      local head = redis.call('LINDEX', rk, 0)
      if not head then break end
      local exp = tonumber(string.match(head, '^%d+|(%d+)|'))
      if exp > tonumber(now) then break end
      redis.call('LPOP', rk)
    end
    setSeven(p, imei)
  end
end
)lua";

// ARGV: prefix, imei, hasName, name, hasWords, words, best value ('' for none), best member,
// newest recent sequence, recent count, then each recent score as value|expiry|member, then
// the player's revision.
constexpr const char* UPDATE = R"lua(
if redis.call('EXISTS', KEYS[1]) == 0 then return 'unbuilt' end
local p, imei = ARGV[1], ARGV[2]
redis.call('HSET', p..'k', imei, 1)
-- a state older than one already applied (another server's write that arrived late, or a
-- rebuild's snapshot) must not bring back an older name or words
local rev = tonumber(ARGV[11 + tonumber(ARGV[10])])
local fresh = true
if rev > 0 then
  if rev < tonumber(redis.call('HGET', p..'v', imei) or '0') then
    fresh = false
  else
    redis.call('HSET', p..'v', imei, rev)
  end
end
if fresh and ARGV[3] == '1' then redis.call('HSET', p..'n', imei, ARGV[4]) end
if fresh and ARGV[5] == '1' then redis.call('HSET', p..'w', imei, ARGV[6]) end
if ARGV[7] ~= '' then
  local v, m = tonumber(ARGV[7]), ARGV[8]
  local cur = redis.call('HGET', p..'om', imei)
  local better = true
  if cur then
    local cs = tonumber(redis.call('ZSCORE', p..'o', cur))
    -- a best only rises; of equal values the earlier (greater tie key) stays
    if cs > v or (cs == v and cur >= m) then better = false end
  end
  if better then
    if cur then redis.call('ZREM', p..'o', cur) end
    redis.call('ZADD', p..'o', 'GT', v, m)
    redis.call('HSET', p..'om', imei, m)
  end
end
local seq = tonumber(ARGV[9])
local known = tonumber(redis.call('HGET', p..'rs', imei) or '-1')
if seq >= known then
  redis.call('HSET', p..'rs', imei, ARGV[9])
  local rk = p..'r:'..imei
  redis.call('DEL', rk)
  for i = 1, tonumber(ARGV[10]) do redis.call('RPUSH', rk, ARGV[10 + i]) end
  setSeven(p, imei)
end
return 'ok'
)lua";

// ARGV: prefix, board ('o' or 's'), imei, now.
constexpr const char* STANDING = R"lua(
if redis.call('GET', KEYS[1]) ~= '1' then return 'unbuilt' end
local p, b, imei = ARGV[1], ARGV[2], ARGV[3]
catchUp(p, ARGV[4])
local rank = -1
local m = redis.call('HGET', p..b..'m', imei)
if m then rank = redis.call('ZREVRANK', p..b, m) or -1 end
local name = redis.call('HGET', p..'n', imei)
local words = redis.call('HGET', p..'w', imei)
return {rank, name and 1 or 0, name or '', words and 1 or 0, words or ''}
)lua";

// ARGV: prefix, board, count, now. Gives value, hasName, name, hasWords, words per entry.
constexpr const char* TOP = R"lua(
if redis.call('GET', KEYS[1]) ~= '1' then return 'unbuilt' end
local p, b = ARGV[1], ARGV[2]
catchUp(p, ARGV[4])
local out = {}
local entries = redis.call('ZREVRANGE', p..b, 0, tonumber(ARGV[3]) - 1, 'WITHSCORES')
-- names and words fetched a chunk of players per call rather than one call per player
local chunk = 500
for first = 1, #entries, 2 * chunk do
  local ids = {}
  for i = first, math.min(#entries, first + 2 * chunk - 1), 2 do
    table.insert(ids, string.sub(entries[i], 33))
  end
  local names = redis.call('HMGET', p..'n', unpack(ids))
  local words = redis.call('HMGET', p..'w', unpack(ids))
  for j = 1, #ids do
    table.insert(out, entries[first + 2 * (j - 1) + 1])
    table.insert(out, names[j] and 1 or 0)
    table.insert(out, names[j] or '')
    table.insert(out, words[j] and 1 or 0)
    table.insert(out, words[j] or '')
  end
end
return out
)lua";

// ARGV: prefix, imei. Every trace of the player in the tag's keys.
constexpr const char* REMOVE = R"lua(
local p, imei = ARGV[1], ARGV[2]
for _, b in ipairs({'o', 's'}) do
  local m = redis.call('HGET', p..b..'m', imei)
  if m then redis.call('ZREM', p..b, m) end
  redis.call('HDEL', p..b..'m', imei)
end
redis.call('ZREM', p..'e', imei)
redis.call('DEL', p..'r:'..imei)
for _, h in ipairs({'k', 'n', 'w', 'v', 'rs'}) do redis.call('HDEL', p..h, imei) end
return 'ok'
)lua";

// Every applied update sets a field in the `k` hash, even for a player with neither name nor
// score, so such players are counted too. The marker is not looked at.
constexpr const char* COUNT = R"lua(
return redis.call('HLEN', ARGV[1]..'k')
)lua";

// The order must be that of the enum below, because a script's digest is found by its position.
// The shared Lua functions are put before each script that calls them, since a script in Redis
// cannot call a local function of another.
const std::string SCRIPTS[] = {std::string(COMMON) + UPDATE, std::string(COMMON) + STANDING,
                               std::string(COMMON) + TOP, COUNT, REMOVE};
enum Script { UPDATE_SCRIPT, STANDING_SCRIPT, TOP_SCRIPT, COUNT_SCRIPT, REMOVE_SCRIPT };

// Keys of one tag: the tag's length first, so that no tag's keys can be another's.
std::string prefix(const std::string& appTag) {
    // Without the length, tag "a" with player "k" would keep its recent list under "rank:a:r:k",
    // which is also the `k` hash of tag "a:r". With it the keys are "rank:1:a:r:k" and
    // "rank:3:a:r:k". The rebuild's SCAN pattern relies on this shape, so change both together.
    return "rank:" + std::to_string(appTag.size()) + ":" + appTag + ":";
}

// padded(42, 5) gives "00042". Text order equals number order only for values that are not
// negative and fit the width; a longer number is written whole, not cut.
std::string padded(std::int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
    return buf;
}

// Of equal values, the greater member ranks first in descending order: the earlier score.
std::string member(const ScoreRecord& s, const std::string& imei) {
    // A score posted at 1000 begins with 9999999998999 and one posted at 2000 with 9999999997999,
    // so the earlier is the greater text. At the same millisecond the smaller sequence wins in the
    // same way. The identifier at the end keeps members of different players distinct.
    return padded(FAR_FUTURE_MS - s.at, 13) + padded(LARGEST_SEQ - s.seq, 19) + imei;
}

// The positions are fixed by the update script: ten arguments, then the recent scores, then the
// revision. With two recent scores these are ARGV[11] and ARGV[12], and the revision is ARGV[13],
// found as 11 + 2.
std::vector<std::string> updateArgs(const PlayerRecord& p) {
    std::vector<std::string> a{prefix(p.appTag), p.imei};
    a.push_back(p.name ? "1" : "0");
    a.push_back(p.name.value_or(""));
    a.push_back(p.words ? "1" : "0");
    a.push_back(p.words.value_or(""));
    // An empty text stands for no best, and the script then leaves the overall board alone; a best
    // of 0 is sent as "0" and does count.
    a.push_back(p.best ? std::to_string(p.best->value) : "");
    a.push_back(p.best ? member(*p.best, p.imei) : "");
    // The script replaces the recent list only if this number is not below the one it last stored.
    // A state without recent scores sends 0, so it cannot wipe a list written at sequence 7; those
    // entries leave by their expiry instead.
    std::int64_t newest = 0;
    for (const ScoreRecord& s : p.recent) newest = std::max(newest, s.seq);
    a.push_back(std::to_string(newest));
    a.push_back(std::to_string(p.recent.size()));
    // The order is kept in the Redis list, whose first element becomes the player's seven-day
    // entry, so `recent` has to start with the score that should rank.
    for (const ScoreRecord& s : p.recent) {
        // The middle number is the first millisecond at which the score no longer counts: the
        // script drops entries whose expiry is at or before `now`.
        a.push_back(std::to_string(s.value) + "|" + std::to_string(s.at + SEVEN_DAYS_MS) + "|" +
                    member(s, p.imei));
    }
    // A revision of 0 is neither compared nor stored, so such a state always writes the name and
    // words it carries. A positive one writes them only if it is not below the stored revision.
    a.push_back(std::to_string(p.revision));
    return a;
}

// Redis sends sorted-set scores as text and script numbers as integers, so both are read here. A
// nil or unreadable reply gives 0.
std::int64_t toInt(const redisReply* r) {
    if (r->type == REDIS_REPLY_INTEGER) return r->integer;
    std::int64_t v = 0;
    if (r->type == REDIS_REPLY_STRING) std::from_chars(r->str, r->str + r->len, v);
    return v;
}

// The rebuild lock lapsed and another server may have taken it over.
class LostLock {};

// Tells one rebuild attempt's lock from any other's, on this machine or another.
std::string lockToken() {
    // The generator is shared by all threads and is not made for concurrent use, hence the mutex.
    // Seeding from random_device keeps two server processes from drawing the same tokens.
    static std::mutex m;
    static std::mt19937_64 rng{std::random_device{}()};
    std::lock_guard lock(m);
    return std::to_string(rng()) + "-" + std::to_string(rng());
}

// Uses the reply's length, so zero bytes in a name survive. Any other reply type, nil included,
// gives an empty text.
std::string toText(const redisReply* r) {
    return r->type == REDIS_REPLY_STRING ? std::string(r->str, r->len) : std::string();
}

// A script that did its work for a query returns an array, so only a refusal arrives as a plain
// text.
bool isUnbuilt(const redisReply* r) {
    return r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_STRING
               ? std::string_view(r->str, r->len) == "unbuilt"
               : false;
}

}  // namespace

class RedisRankIndex::Connection {
public:
    Connection(const std::string& host, int port, int db, const RedisTimeouts& timeouts) {
        auto toTimeval = [](int ms) {
            // tv_usec must stay below a million, so 1500 ms becomes 1 second and 500000
            // microseconds.
            return timeval{ms / 1000, static_cast<suseconds_t>((ms % 1000) * 1000)};
        };
        ctx_ = redisConnectWithTimeout(host.c_str(), port, toTimeval(timeouts.connectMs));
        // hiredis gives null when it has no memory, and otherwise a context that carries the error
        // and still has to be freed.
        if (!ctx_ || ctx_->err) {
            std::string why = ctx_ ? ctx_->errstr : "out of memory";
            if (ctx_) redisFree(ctx_);
            ctx_ = nullptr;
            throw Unreachable("cannot reach Redis: " + why);
        }
        // Set before the first command, so that selecting the database and loading the scripts
        // cannot wait without end either.
        redisSetTimeout(ctx_, toTimeval(timeouts.commandMs));
        try {
            // The selected database belongs to the connection, so each new one has to choose it
            // again.
            if (db != 0) command({"SELECT", std::to_string(db)});
            loadScripts();
        } catch (...) {
            // A server that accepts but does not answer in time: no destructor runs here.
            redisFree(ctx_);
            ctx_ = nullptr;
            throw;
        }
    }
    // Each script is sent once per connection and then called by its digest, rather than
    // its whole text going with every call.
    void loadScripts() {
        // Also called on a live connection after NOSCRIPT; without clearing, the new digests would
        // land behind the old ones and the enum's positions would still find the old.
        sha_.clear();
        for (const std::string& text : SCRIPTS)
            sha_.push_back(toText(command({"SCRIPT", "LOAD", text}).get()));
    }
    // The "1" says that one key follows, so the marker is KEYS[1] in every script and `args`
    // starts at ARGV[1].
    std::vector<std::string> evalArgs(int which, const std::vector<std::string>& args) const {
        std::vector<std::string> all{"EVALSHA", sha_[static_cast<std::size_t>(which)], "1",
                                     BUILT_KEY};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    ~Connection() {
        if (ctx_) redisFree(ctx_);
    }
    bool healthy() const { return ctx_ && ctx_->err == 0; }

    Reply command(const std::vector<std::string>& argv) {
        append(argv);
        return next();
    }
    // Only queues the command in hiredis's output buffer, which copies the bytes; it is sent when
    // a reply is asked for. Each append therefore needs exactly one next(), or later commands
    // would read the replies of earlier ones.
    void append(const std::vector<std::string>& argv) {
        std::vector<const char*> p;
        std::vector<size_t> n;
        for (const std::string& a : argv) {
            p.push_back(a.data());
            n.push_back(a.size());
        }
        if (redisAppendCommandArgv(ctx_, static_cast<int>(p.size()), p.data(), n.data()) !=
            REDIS_OK) {
            throw Unreachable(std::string("Redis: ") + ctx_->errstr);
        }
    }
    Reply next() {
        void* raw = nullptr;
        // A timeout or broken connection sets the context's error for good, so healthy() turns
        // false and the connection is not used again.
        if (redisGetReply(ctx_, &raw) != REDIS_OK || !raw)
            throw Unreachable(std::string("Redis: ") + ctx_->errstr);
        Reply r(static_cast<redisReply*>(raw), freeReplyObject);
        // An error reply leaves the connection itself usable and healthy() true, which is what
        // lets script() load the scripts again on the same connection.
        if (r->type == REDIS_REPLY_ERROR) {
            std::string what(r->str, r->len);
            if (what.rfind("NOSCRIPT", 0) == 0) throw NoScript("Redis answered: " + what);
            throw Unreachable("Redis answered: " + what);
        }
        return r;
    }

private:
    redisContext* ctx_ = nullptr;
    std::vector<std::string> sha_;
};

// Nothing is sent to Redis here: the first query connects and rebuilds, because the miss count
// starts one ahead. A pool size of 0 is taken as 1.
RedisRankIndex::RedisRankIndex(const std::string& uri, Store& store, TableRanks* fallback,
                               std::size_t poolSize, RedisTimeouts timeouts)
    : store_(store), fallback_(fallback), poolSize_(poolSize ? poolSize : 1), timeouts_(timeouts) {
    RedisAddress address = RedisAddress::parse(uri);
    host_ = address.host;
    port_ = address.port;
    db_ = address.db;
}

RedisRankIndex::~RedisRankIndex() = default;

// Prefers an idle connection, dropping broken ones on the way, and otherwise opens a new one. The
// pool limits how many are kept, not how many are in use at once.
std::unique_ptr<RedisRankIndex::Connection> RedisRankIndex::take() {
    {
        std::lock_guard lock(poolMutex_);
        while (!idle_.empty()) {
            std::unique_ptr<Connection> c = std::move(idle_.back());
            idle_.pop_back();
            if (c->healthy()) return c;
        }
    }
    using Clock = std::chrono::steady_clock;
    {
        // During the pause a request fails at once instead of waiting out the connection timeout.
        // The lock is let go before connecting, so one slow attempt does not hold up the others.
        std::lock_guard lock(backoffMutex_);
        if (Clock::now() < retryAt_) {
            throw Unreachable("Redis did not answer; next attempt in " +
                              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 retryAt_ - Clock::now())
                                                 .count()) +
                              " ms");
        }
    }
    try {
        auto c = std::make_unique<Connection>(host_, port_, db_, timeouts_);
        std::lock_guard lock(backoffMutex_);
        backoff_ = std::chrono::milliseconds(0);
        return c;
    } catch (const Unreachable&) {
        constexpr std::chrono::milliseconds FIRST_PAUSE(100), LONGEST_PAUSE(5000);
        std::lock_guard lock(backoffMutex_);
        // Failures in a row give pauses of 100, 200, 400, 800, 1600, 3200 and then 5000 ms; a
        // connection that succeeds starts the row again.
        backoff_ = backoff_.count() == 0 ? FIRST_PAUSE : std::min(2 * backoff_, LONGEST_PAUSE);
        retryAt_ = Clock::now() + backoff_;
        throw;
    }
}

void RedisRankIndex::giveBack(std::unique_ptr<Connection> c) {
    if (!c || !c->healthy()) return;
    std::lock_guard lock(poolMutex_);
    if (idle_.size() < poolSize_) idle_.push_back(std::move(c));
}

// If the command throws, the connection is destroyed here rather than pooled, since a late reply
// on it could be taken for the next command's answer. A second NOSCRIPT goes to the caller as
// Unreachable.
RedisRankIndex::Reply RedisRankIndex::script(int which, const std::vector<std::string>& args) {
    std::unique_ptr<Connection> c = take();
    Reply r(nullptr, freeReplyObject);
    try {
        r = c->command(c->evalArgs(which, args));
    } catch (const NoScript&) {
        c->loadScripts();
        r = c->command(c->evalArgs(which, args));
    }
    giveBack(std::move(c));
    return r;
}

void RedisRankIndex::noteDown(const char* what) {
    std::lock_guard lock(logMutex_);
    auto now = std::chrono::steady_clock::now();
    // `everLogged_` is needed because the clock's zero point is arbitrary: it may lie less than a
    // minute back, and the first line would then be swallowed.
    if (everLogged_ && now - lastDownLine_ < std::chrono::minutes(1)) return;
    everLogged_ = true;
    lastDownLine_ = now;
    std::cout << "rank-server: Redis is unreachable (" << what
              << "); answering from the store until it is back" << std::endl;
}

// Reads the store given at construction, not the argument. A rebuild that does not happen is not
// reported; the miss count stays ahead, so the next query tries again.
void RedisRankIndex::rebuild(Store& store, TimeMs now) {
    (void)store;
    tryRebuild(now);
}

void RedisRankIndex::noteMissed() {
    std::lock_guard lock(stateMutex_);
    ++misses_;
}

bool RedisRankIndex::tryRebuild(TimeMs now) {
    // Read before waiting for the mutex: if the count has moved once the mutex is held, another
    // request finished a rebuild meanwhile and a second one is spared.
    std::uint64_t rebuildsBefore;
    {
        std::lock_guard lock(stateMutex_);
        rebuildsBefore = rebuilds_;
    }
    std::unique_lock busy(rebuildMutex_, std::defer_lock);
    if (fallback_) {
        if (!busy.try_lock()) return false;  // answered from the tables meanwhile
    } else {
        // Nothing else can answer: wait for the request of this server that rebuilds.
        busy.lock();
        std::lock_guard lock(stateMutex_);
        if (rebuilds_ != rebuildsBefore) return true;
    }
    // Taken before the store is read. If the count is 3 here and a write is missed during the
    // rebuild, it ends at 4 while only 3 are made good, so the next query rebuilds again.
    std::uint64_t through;
    {
        std::lock_guard lock(stateMutex_);
        through = misses_;
    }
    try {
        if (!rebuildLocked(now)) return false;
    } catch (const LostLock&) {
        return false;
    } catch (const Unreachable& e) {
        noteDown(e.what());
        return false;
    }
    std::lock_guard lock(stateMutex_);
    rebuiltThrough_ = std::max(rebuiltThrough_, through);
    ++rebuilds_;
    return true;
}

bool RedisRankIndex::rebuildLocked(TimeMs now) {
    std::unique_ptr<Connection> c = take();
    const std::string token = lockToken();
    // NX and PX in one command set the lock and its lifetime together, so a server that dies right
    // after cannot leave a lock that never lapses. A nil answer means that another server holds
    // it.
    Reply got = c->command({"SET", REBUILD_LOCK, token, "NX", "PX", LOCK_MS});
    if (got->type == REDIS_REPLY_NIL) {
        giveBack(std::move(c));
        return false;
    }
    auto renew = [&] {
        if (toInt(c->command({"EVAL", RENEW_LOCK, "1", REBUILD_LOCK, token, LOCK_MS}).get()) == 0)
            throw LostLock();
    };
    try {
        // Removed first, so that from here on no server answers a query from an index that is
        // being emptied.
        c->command({"DEL", BUILT_KEY});
        // Forget every key of the index, then write each player of the store, pipelined.
        std::string cursor = "0";
        do {
            // The pattern needs a second colon, so the marker and the lock, which have one each,
            // are not deleted along with the index.
            Reply scan = c->command({"SCAN", cursor, "MATCH", "rank:*:*", "COUNT", "1000"});
            cursor = toText(scan->element[0]);
            std::vector<std::string> del{"DEL"};
            for (std::size_t i = 0; i < scan->element[1]->elements; ++i)
                del.push_back(toText(scan->element[1]->element[i]));
            // A SCAN page may be empty although the cursor is not yet "0", and DEL without a key
            // is an error.
            if (del.size() > 1) c->command(del);
            renew();
        } while (cursor != "0");
        // Writes check the marker first: during the rebuild they must apply all the same.
        // Reads wait for "1".
        c->command({"SET", BUILT_KEY, "building"});
        std::size_t pending = 0;
        // The marker has to be set before this reading starts: a write committed too late to be
        // read here then finds it and applies itself. Should that newer state arrive first, the
        // script's revision and sequence checks keep this snapshot from overwriting it.
        store_.forEachPlayer(now, [&](const PlayerRecord& p) {
            c->append(c->evalArgs(UPDATE_SCRIPT, updateArgs(p)));
            if (++pending == REBUILD_BATCH) {
                for (; pending > 0; --pending) c->next();
                renew();
            }
        });
        // Reads what the last batch left open: of 2500 players, two batches of 1000 were read
        // inside the callback and 500 remain.
        for (; pending > 0; --pending) c->next();
        // Checks the lock once more before the index is declared built, so that a server that has
        // lost it stops here instead.
        renew();
        c->command({"SET", BUILT_KEY, "1"});
    } catch (...) {
        // Left unbuilt; the lock goes at once so that another server can start over.
        try {
            c->command({"EVAL", RELEASE_LOCK, "1", REBUILD_LOCK, token});
        } catch (const Unreachable&) {
        }
        // The connection is not given back on this path, because replies of an unfinished batch
        // may still be waiting on it.
        throw;
    }
    c->command({"EVAL", RELEASE_LOCK, "1", REBUILD_LOCK, token});
    giveBack(std::move(c));
    return true;
}

// Looks only at this server's own misses, without asking Redis. That Redis has lost its data shows
// later, when the script answers "unbuilt".
bool RedisRankIndex::ensureBuilt(TimeMs now) {
    {
        std::lock_guard lock(stateMutex_);
        if (rebuiltThrough_ >= misses_) return true;
    }
    return tryRebuild(now);
}

void RedisRankIndex::update(const PlayerRecord& player) {
    try {
        // Answered "unbuilt" when Redis lost its data or another server has just begun a
        // rebuild: the store committed this write before, so whichever rebuild comes next
        // reads it.
        script(UPDATE_SCRIPT, updateArgs(player));
    } catch (const Unreachable& e) {
        // Counted even if the script ran and only its answer was lost: a needless rebuild costs
        // time, an uncounted miss would leave the board wrong.
        noteMissed();
        noteDown(e.what());
    }
}

void RedisRankIndex::remove(const std::string& appTag, const std::string& imei) {
    try {
        script(REMOVE_SCRIPT, {prefix(appTag), imei});
    } catch (const Unreachable& e) {
        // Unlike a failed update, this is not counted as a miss; the caller learns of it from the
        // exception.
        throw StoreUnavailable(std::string("cannot tell Redis: ") + e.what());
    }
}

Standing RedisRankIndex::standing(Board board, const std::string& appTag, const std::string& imei,
                                  TimeMs now) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureBuilt(now)) break;
        try {
            Reply r = script(STANDING_SCRIPT, {prefix(appTag), board == Board::overall ? "o" : "s",
                                               imei, std::to_string(now)});
            if (isUnbuilt(r.get())) {
                // Only the first attempt may rebuild, so an index that is lost again at once
                // cannot keep a request looping.
                if (attempt == 0 && tryRebuild(now)) continue;
                break;
            }
            Standing s;
            std::int64_t rank = toInt(r->element[0]);
            // The script gives -1 for a player who is not on the board; the rank then stays unset.
            // Places count from 0.
            if (rank >= 0) s.rank = static_cast<std::uint64_t>(rank);
            // The flag tells an empty name from none. The script sends pairs because a nil inside
            // a Lua table would cut the reply short there.
            if (toInt(r->element[1])) s.name = toText(r->element[2]);
            if (toInt(r->element[3])) s.words = toText(r->element[4]);
            return s;
        } catch (const Unreachable& e) {
            noteMissed();
            noteDown(e.what());
            break;
        }
    }
    if (!fallback_) throw StoreUnavailable("the rank index is unreachable");
    return fallback_->standingFromTables(board, appTag, imei, now);
}

std::vector<RankedEntry> RedisRankIndex::top(Board board, const std::string& appTag,
                                             std::size_t count, TimeMs now) {
    if (count == 0) return {};  // ZREVRANGE 0 -1 would be the whole board
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureBuilt(now)) break;
        try {
            Reply r = script(TOP_SCRIPT, {prefix(appTag), board == Board::overall ? "o" : "s",
                                          std::to_string(count), std::to_string(now)});
            if (isUnbuilt(r.get())) {
                if (attempt == 0 && tryRebuild(now)) continue;
                break;
            }
            std::vector<RankedEntry> out;
            // Five elements per entry: value, name flag, name, words flag, words. The second
            // player's value is thus element 5.
            for (std::size_t i = 0; i + 4 < r->elements; i += 5) {
                RankedEntry e;
                e.value = toInt(r->element[i]);
                if (toInt(r->element[i + 1])) e.name = toText(r->element[i + 2]);
                if (toInt(r->element[i + 3])) e.words = toText(r->element[i + 4]);
                out.push_back(std::move(e));
            }
            return out;
        } catch (const Unreachable& e) {
            noteMissed();
            noteDown(e.what());
            break;
        }
    }
    if (!fallback_) throw StoreUnavailable("the rank index is unreachable");
    return fallback_->topFromTables(board, appTag, count, now);
}

// Neither rebuilds nor asks the store: during a rebuild it counts the players written so far, and
// 0 can also mean that Redis gave no answer.
std::size_t RedisRankIndex::playerCount(const std::string& appTag) {
    try {
        Reply r = script(COUNT_SCRIPT, {prefix(appTag)});
        return static_cast<std::size_t>(toInt(r.get()));
    } catch (const Unreachable& e) {
        noteDown(e.what());
        return 0;
    }
}

}  // namespace rankserver
