/*
 * Appends player records to a Redis stream and reads them back, with a hash beside it holding the
 * stream's epoch, change count and last id. append, head and after each hand their commands to run
 * as a step, which runs on an idle connection or a new one, and again after a stale connection or
 * a cluster redirection. connect refuses at once for a growing pause after a failure. encode and
 * decode are the two sides of the stored field list and must change together. poolMutex_ guards
 * the idle connections and the current node, backoffMutex_ the pause.
 */
#include "server/RedisChangeStream.h"

#include "server/RedisAddress.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <random>
#include <stdexcept>
#include <string_view>

namespace rankserver {

// The braces make Redis Cluster hash only the part between them, so both keys fall in one slot.
// The append script touches both keys and would be refused if they were in different slots.
const char* const RedisChangeStream::STREAM_KEY = "{plimzo-rank}:changes";
const char* const RedisChangeStream::HEAD_KEY = "{plimzo-rank}:head";

namespace {

// KEYS: stream, head. ARGV: epoch for a count that starts now, the length kept, then the
// change's fields. The count, the append and the head move together or not at all.
constexpr const char* APPEND = R"lua(
redis.call('HSETNX', KEYS[2], 'epoch', ARGV[1])
local n = redis.call('HINCRBY', KEYS[2], 'count', 1)
local id = redis.call('XADD', KEYS[1], 'MAXLEN', '~', ARGV[2], '*', 'n', n, unpack(ARGV, 3))
redis.call('HSET', KEYS[2], 'last', id)
return n
)lua";

// KEYS: head. ARGV: epoch for a head made now. A server starting on an empty Redis makes the
// head, so that a later restart of Redis shows as a new epoch rather than as a stream it can
// read from its start.
constexpr const char* OPEN = R"lua(
redis.call('HSETNX', KEYS[1], 'epoch', ARGV[1])
return redis.call('HMGET', KEYS[1], 'epoch', 'count', 'last')
)lua";

// Two random 64-bit numbers, from a generator per thread so that no lock is needed. The result is
// only an offer: HSETNX in the scripts keeps an epoch that is already there.
std::string freshEpoch() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    return std::to_string(random()) + "-" + std::to_string(random());
}

using Reply = std::unique_ptr<redisReply, void (*)(void*)>;

// A Redis Cluster node that does not serve the stream's slot names the one that does.
struct Moved {
    std::string host;
    int port = 0;
};

// Takes the length from the reply rather than stopping at a zero byte, so stored text comes back
// whole. Nil, error and number replies throw.
std::string text(const redisReply* r) {
    if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS))
        throw StreamUnavailable("Redis gave an unexpected answer");
    return {r->str, r->len};
}

// True only if the whole text is a number. out may have changed even on false: 12x leaves 12 in
// it.
bool toNumber(const std::string& s, std::int64_t& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::string scoreText(const ScoreRecord& s) {
    return std::to_string(s.value) + "," + std::to_string(s.at) + "," + std::to_string(s.seq);
}

// Reads what scoreText writes, such as 900,5000,3 for value, at and seq. A third comma ends up in
// the last piece and fails there as a non-number.
bool parseScore(const std::string& s, ScoreRecord& out) {
    std::size_t a = s.find(',');
    std::size_t b = a == std::string::npos ? a : s.find(',', a + 1);
    return b != std::string::npos && toNumber(s.substr(0, a), out.value) &&
           toNumber(s.substr(a + 1, b - a - 1), out.at) && toNumber(s.substr(b + 1), out.seq);
}

}  // namespace

class RedisChangeStream::Connection {
public:
    Connection(const std::string& host, int port, int db, const RedisTimeouts& timeouts) {
        auto toTimeval = [](int ms) {
            // 1500 ms becomes 1 second and 500000 microseconds.
            return timeval{ms / 1000, static_cast<suseconds_t>((ms % 1000) * 1000)};
        };
        ctx_ = redisConnectWithTimeout(host.c_str(), port, toTimeval(timeouts.connectMs));
        if (!ctx_ || ctx_->err) {
            // The message lies inside the context, so it is copied before the context is freed.
            std::string why = ctx_ ? ctx_->errstr : "out of memory";
            if (ctx_) redisFree(ctx_);
            ctx_ = nullptr;
            throw StreamUnavailable("cannot reach Redis: " + why);
        }
        redisSetTimeout(ctx_, toTimeval(timeouts.commandMs));
        try {
            if (db != 0) command({"SELECT", std::to_string(db)});
            sha_ = text(command({"SCRIPT", "LOAD", APPEND}).get());
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the context
            // must be freed here.
            redisFree(ctx_);
            ctx_ = nullptr;
            throw;
        }
    }
    ~Connection() {
        if (ctx_) redisFree(ctx_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // hiredis keeps err set once a connection has failed, and such a context cannot be used again.
    bool healthy() const { return ctx_ && ctx_->err == 0; }
    const std::string& sha() const { return sha_; }
    void reloadScript() { sha_ = text(command({"SCRIPT", "LOAD", APPEND}).get()); }

    // One command's reply; an error reply is given back, not thrown, so that callers can
    // tell a script Redis forgot.
    Reply command(const std::vector<std::string>& argv) {
        // These pointers borrow from argv, which outlives the call. Sending the lengths along lets
        // names and words hold spaces or zero bytes.
        std::vector<const char*> p;
        std::vector<size_t> n;
        for (const std::string& a : argv) {
            p.push_back(a.data());
            n.push_back(a.size());
        }
        void* raw = redisCommandArgv(ctx_, static_cast<int>(p.size()), p.data(), n.data());
        // No reply at all means the connection itself failed, for instance by a timeout; err is
        // then set, so healthy turns false.
        if (!raw) throw StreamUnavailable(std::string("Redis: ") + ctx_->errstr);
        Reply r(static_cast<redisReply*>(raw), freeReplyObject);
        // "MOVED SLOT HOST:PORT"
        if (r->type == REDIS_REPLY_ERROR &&
            std::string_view(r->str, r->len).rfind("MOVED ", 0) == 0) {
            // From MOVED 3999 node:6380 the search starting at 6 finds the space after the slot,
            // which leaves node:6380. The last colon then parts host and port.
            std::string where(r->str, r->len);
            where = where.substr(where.find(' ', 6) + 1);
            std::size_t colon = where.rfind(':');
            Moved m;
            m.host = colon == std::string::npos ? "" : where.substr(0, colon);
            if (colon == std::string::npos ||
                std::from_chars(where.data() + colon + 1, where.data() + where.size(), m.port).ec !=
                    std::errc() ||
                m.port <= 0 || m.port > 65535)
                throw StreamUnavailable("Redis gave a redirection that cannot be read: " + where);
            if (m.host.empty()) m.host = "127.0.0.1";
            throw m;
        }
        return r;
    }

private:
    redisContext* ctx_ = nullptr;
    std::string sha_;
};

// Only reads the address and throws on a bad one; the first connection is made by the first
// operation. A maxLength of 0 is raised to 1.
RedisChangeStream::RedisChangeStream(const std::string& uri, RedisTimeouts timeouts,
                                     std::size_t maxLength)
    : timeouts_(timeouts), maxLength_(maxLength ? maxLength : 1) {
    RedisAddress address = RedisAddress::parse(uri);
    host_ = address.host;
    port_ = address.port;
    db_ = address.db;
}

// Defined here because destroying the idle connections needs the full Connection type, which the
// header lacks.
RedisChangeStream::~RedisChangeStream() = default;

std::unique_ptr<RedisChangeStream::Connection> RedisChangeStream::take(bool& reused) {
    {
        // The lock must end before connect is called, since connect takes poolMutex_ itself.
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            std::unique_ptr<Connection> c = std::move(idle_.back());
            idle_.pop_back();
            reused = true;
            return c;
        }
    }
    reused = false;
    return connect();
}

// Runs step until it gives a result or an error meant for the caller. As step may run several
// times, each time on another connection, it must build its command from the connection it is
// given.
template <class Step>
auto RedisChangeStream::run(Step step) {
    bool reused = false;
    std::unique_ptr<Connection> c = take(reused);
    // A cluster's slot may move more than once (a failover during a resharding): a few hops.
    for (int hops = 0;; ++hops) {
        try {
            auto result = step(*c);
            giveBack(std::move(c));
            return result;
        } catch (const StreamDamaged&) {
            // Damaged data still came in a complete reply, so the connection can be kept. Trying
            // again would read the same entry.
            giveBack(std::move(c));
            throw;
        } catch (const StreamUnavailable&) {
            // Redis may have closed an idle connection in the meantime, so a failure on a reused
            // one earns another try on a new one. reused is false from then on, and the next such
            // failure reaches the caller.
            if (!reused) throw;
        } catch (const Moved& m) {
            // Redirections in rounds 0, 1 and 2 are followed, one in round 3 is not. A round lost
            // to a stale connection counts too.
            if (hops >= 3) throw StreamUnavailable("Redis Cluster keeps moving the stream's slot");
            // Node and pool change under one lock, so take cannot hand out an idle connection to
            // the old node after the switch. The lock ends with this handler, before connect needs
            // it.
            std::lock_guard lock(poolMutex_);
            host_ = m.host;
            port_ = m.port;
            idle_.clear();  // connections to the old node
        }
        reused = false;
        c = connect();
    }
}

std::unique_ptr<RedisChangeStream::Connection> RedisChangeStream::connect() {
    {
        // During the pause callers fail at once instead of each waiting out the connect timeout.
        std::lock_guard lock(backoffMutex_);
        if (std::chrono::steady_clock::now() < retryAt_)
            throw StreamUnavailable("Redis is down; trying again shortly");
    }
    try {
        std::string host;
        int port = 0;
        {
            // Copies the node so that the slow connecting below happens without holding up the
            // pool.
            std::lock_guard lock(poolMutex_);
            host = host_;
            port = port_;
        }
        auto c = std::make_unique<Connection>(host, port, db_, timeouts_);
        std::lock_guard lock(backoffMutex_);
        backoff_ = std::chrono::milliseconds(0);
        return c;
    } catch (const StreamUnavailable&) {
        std::lock_guard lock(backoffMutex_);
        // Failures in a row give pauses of 100, 200, 400, 800, 1600, 3200 and then 5000 ms; a
        // success sets the pause back to 0.
        backoff_ = std::min(std::chrono::milliseconds(5000),
                            std::max(std::chrono::milliseconds(100), backoff_ * 2));
        retryAt_ = std::chrono::steady_clock::now() + backoff_;
        throw;
    }
}

// A connection that is broken, or that finds 64 idle ones already, is closed as c goes out of
// scope.
void RedisChangeStream::giveBack(std::unique_ptr<Connection> c) {
    if (!c->healthy()) return;
    std::lock_guard lock(poolMutex_);
    if (idle_.size() < 64) idle_.push_back(std::move(c));
}

// An absent name, words or best gets no field, so decode leaves it absent; an empty name is sent
// and stays distinct from none.
std::vector<std::string> RedisChangeStream::encode(const PlayerRecord& p) {
    std::vector<std::string> f{"tag", p.appTag, "imei", p.imei, "rev", std::to_string(p.revision)};
    if (p.name) f.insert(f.end(), {"name", *p.name});
    if (p.words) f.insert(f.end(), {"words", *p.words});
    if (p.best) f.insert(f.end(), {"best", scoreText(*p.best)});
    // An empty list must be left out, because decode refuses an empty recent field.
    if (!p.recent.empty()) {
        std::string recent;
        for (const ScoreRecord& s : p.recent) {
            if (!recent.empty()) recent += ';';
            recent += scoreText(s);
        }
        f.insert(f.end(), {"recent", recent});
    }
    return f;
}

// Unknown fields are skipped, while a missing tag or imei, or a number that cannot be read,
// refuses the whole record.
std::optional<PlayerRecord> RedisChangeStream::decode(const std::vector<std::string>& fields) {
    PlayerRecord p;
    bool tag = false;
    bool imei = false;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        const std::string& k = fields[i];
        const std::string& v = fields[i + 1];
        if (k == "tag") {
            p.appTag = v;
            tag = true;
        } else if (k == "imei") {
            p.imei = v;
            imei = true;
        } else if (k == "rev") {
            if (!toNumber(v, p.revision)) return std::nullopt;
        } else if (k == "name") {
            p.name = v;
        } else if (k == "words") {
            p.words = v;
        } else if (k == "best") {
            ScoreRecord s;
            if (!parseScore(v, s)) return std::nullopt;
            p.best = s;
        } else if (k == "recent") {
            std::size_t start = 0;
            // The last piece sets start to one past the size, which ends the loop. After a
            // trailing semicolon start equals the size, so an empty piece is parsed and refused.
            while (start <= v.size()) {
                std::size_t end = v.find(';', start);
                if (end == std::string::npos) end = v.size();
                ScoreRecord s;
                if (!parseScore(v.substr(start, end - start), s)) return std::nullopt;
                p.recent.push_back(s);
                start = end + 1;
            }
        }
    }
    if (!tag || !imei) return std::nullopt;
    return p;
}

std::uint64_t RedisChangeStream::append(const PlayerRecord& player) {
    // Fresh for every append: the append that starts a count (Redis came back empty) must give
    // it an epoch no earlier count had, even one this server started.
    std::string epoch = freshEpoch();
    return run([&](Connection& connection) {
        Connection* c = &connection;
        // The 2 says how many keys follow; the rest are the script's ARGV, with epoch first, the
        // length second and the player's fields from the third on, where unpack picks them up.
        std::vector<std::string> args{
            "EVALSHA", c->sha(), "2", STREAM_KEY, HEAD_KEY, epoch, std::to_string(maxLength_)};
        std::vector<std::string> fields = encode(player);
        args.insert(args.end(), fields.begin(), fields.end());
        Reply r = c->command(args);
        if (r->type == REDIS_REPLY_ERROR && std::string(r->str, r->len).rfind("NOSCRIPT", 0) == 0) {
            // Redis restarted or its scripts were flushed: load again, once.
            c->reloadScript();
            // NOSCRIPT means that nothing ran, so sending the change again cannot append it twice.
            args[1] = c->sha();
            r = c->command(args);
        }
        // The script returns the raised count, which is the change's number and starts at 1.
        if (r->type != REDIS_REPLY_INTEGER || r->integer <= 0)
            throw StreamUnavailable("Redis did not take the change: " +
                                    (r->type == REDIS_REPLY_ERROR ? std::string(r->str, r->len)
                                                                  : std::string("odd answer")));
        return static_cast<std::uint64_t>(r->integer);
    });
}

// With make, an epoch is stored if there is none; without it, Redis is only read. Before the first
// append count and last are nil, and those fields of Head keep their initial values.
RedisChangeStream::Head RedisChangeStream::head(bool make) {
    std::string epoch = freshEpoch();
    return run([&](Connection& connection) {
        Connection* c = &connection;
        Reply r = make ? c->command({"EVAL", OPEN, "1", HEAD_KEY, epoch})
                       : c->command({"HMGET", HEAD_KEY, "epoch", "count", "last"});
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 3)
            throw StreamUnavailable("Redis gave an unexpected answer to HMGET");
        Head h;
        const redisReply* const* e = r->element;
        if (e[0]->type == REDIS_REPLY_STRING) h.epoch.assign(e[0]->str, e[0]->len);
        if (e[1]->type == REDIS_REPLY_STRING) {
            std::int64_t n = 0;
            if (!toNumber(std::string(e[1]->str, e[1]->len), n) || n < 0)
                throw StreamUnavailable("the change count in Redis is not a number");
            h.count = static_cast<std::uint64_t>(n);
        }
        if (e[2]->type == REDIS_REPLY_STRING) h.lastId.assign(e[2]->str, e[2]->len);
        return h;
    });
}

// Gives up to limit changes in stream order, or an empty list if nothing is newer. The parenthesis
// leaves out the entry named by after, so passing the id of the last change received continues
// without repeating it.
std::vector<RedisChangeStream::Change> RedisChangeStream::after(const std::string& after,
                                                                std::size_t limit) {
    return run([&](Connection& connection) {
        Connection* c = &connection;
        Reply r =
            c->command({"XRANGE", STREAM_KEY, "(" + after, "+", "COUNT", std::to_string(limit)});
        if (r->type != REDIS_REPLY_ARRAY) throw StreamUnavailable("Redis did not give the changes");
        std::vector<Change> out;
        out.reserve(r->elements);
        for (std::size_t i = 0; i < r->elements; ++i) {
            const redisReply* entry = r->element[i];
            // An entry is a pair: its id, then a flat list of field names and values.
            if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2 ||
                entry->element[1]->type != REDIS_REPLY_ARRAY)
                throw StreamDamaged("a change in Redis has an odd shape");
            Change change;
            change.id = text(entry->element[0]);
            std::vector<std::string> fields;
            const redisReply* kv = entry->element[1];
            for (std::size_t k = 0; k < kv->elements; ++k) fields.push_back(text(kv->element[k]));
            std::int64_t number = 0;
            // The append script writes n ahead of the player's fields, so the number is expected
            // first and decode gets just what encode made.
            if (fields.size() < 2 || fields[0] != "n" || !toNumber(fields[1], number) ||
                number <= 0)
                throw StreamDamaged("a change in Redis has no number");
            change.number = static_cast<std::uint64_t>(number);
            std::optional<PlayerRecord> p =
                decode(std::vector<std::string>(fields.begin() + 2, fields.end()));
            // One unreadable change fails the whole call, so the caller gets none of the changes
            // before it either.
            if (!p) throw StreamDamaged("a change in Redis cannot be read");
            change.player = std::move(*p);
            out.push_back(std::move(change));
        }
        return out;
    });
}

}  // namespace rankserver
