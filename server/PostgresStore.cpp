/*
 * Keeps players, their recent scores and the notes of removed players in PostgreSQL, through a
 * bounded pool of libpq connections. A call leases a connection; setting a name, words or a score
 * then opens a transaction, creates or locks the player's row, writes, reads the record back and
 * commits. An exception rolls the transaction back, and the lease returns the connection to the
 * pool or drops it when unhealthy. The constructor brings the schema up to date before it prepares
 * statements. Board queries rank players straight from the tables. The idle list and the count of
 * open connections are shared under one mutex.
 */
#include "server/PostgresStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <utility>

namespace rankserver {

namespace {

// Each entry takes the schema from the version before it to its own number (index + 1).
// A new version appends a step; a step once released never changes.
const char* const MIGRATIONS[] = {
    // 1: players with name, words and best score; the recent scores of each player.
    "CREATE TABLE players ("
    "  id BIGSERIAL PRIMARY KEY,"
    "  app_tag TEXT NOT NULL,"
    "  imei TEXT NOT NULL,"
    "  name TEXT,"
    "  words TEXT,"
    "  best_value BIGINT,"
    "  best_at BIGINT,"
    "  best_seq BIGINT,"
    "  UNIQUE (app_tag, imei));"
    "CREATE TABLE scores ("
    "  seq BIGSERIAL PRIMARY KEY,"
    "  player_id BIGINT NOT NULL REFERENCES players(id),"
    "  value BIGINT NOT NULL,"
    "  at BIGINT NOT NULL);"
    "CREATE INDEX scores_of_player ON scores (player_id, seq);",
    // 2: a revision per player, raised by every write.
    "ALTER TABLE players ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;",
    // 3: the players the operator removed, for the servers with an index of their own.
    "CREATE TABLE removals (id BIGSERIAL PRIMARY KEY, app_tag TEXT NOT NULL, imei TEXT NOT NULL);",
    // 4: when each player was last written, so that a write no server passed on can be found.
    ("ALTER TABLE players ADD COLUMN changed_at TIMESTAMPTZ;"
     "CREATE INDEX players_by_change ON players (changed_at);"),
};
constexpr int MIGRATION_COUNT = sizeof(MIGRATIONS) / sizeof(MIGRATIONS[0]);
// Stops the build when a step is added without raising SCHEMA_VERSION, or the other way round.
static_assert(MIGRATION_COUNT == PostgresStore::SCHEMA_VERSION);

// Any number: the advisory lock that serialises migrations of servers starting together.
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(734512901)";

// The statements every connection prepares, by name.
struct Prepared {
    const char* name;
    const char* sql;
};
// The parts of import_player and of remove_player each run as one statement. They see the same
// snapshot, so the import's DELETE takes the old scores and not the ones being inserted, and the
// foreign key is checked at the statement's end, so a player and its scores can go together. The
// array's size must be kept equal to the number of entries: missing ones would be null names and
// texts handed to prepareAll.
constexpr std::array<Prepared, 11> STATEMENTS{{
    // Creates the player when missing and locks its row until the transaction ends.
    {"player_id",
     "INSERT INTO players (app_tag, imei, revision, changed_at) VALUES ($1, $2, 1, now()) ON "
     "CONFLICT (app_tag, imei) DO UPDATE SET revision = players.revision + 1, changed_at = now() "
     "RETURNING id"},
    {"find_player", "SELECT id FROM players WHERE app_tag = $1 AND imei = $2"},
    {"read_player",
     "SELECT app_tag, imei, name, words, best_value, best_at, best_seq, revision FROM players "
     "WHERE id = $1"},
    {"read_scores",
     "SELECT value, at, seq FROM scores WHERE player_id = $1 AND at > $2 ORDER BY seq"},
    {"set_name", "UPDATE players SET name = $1 WHERE id = $2"},
    {"set_words", "UPDATE players SET words = $1 WHERE id = $2"},
    {"drop_scores", "DELETE FROM scores WHERE player_id = $1 AND (at <= $2 OR value < $3)"},
    {"drop_repeats",
     "DELETE FROM scores WHERE player_id = $1 AND value = $2 AND seq > (SELECT min(seq) FROM "
     "scores WHERE player_id = $1 AND value = $2)"},
    {"insert_score", "INSERT INTO scores (player_id, value, at) VALUES ($1, $2, $3) RETURNING seq"},
    // The operator's import: the player's row replaced (its revision raised), its scores
    // replaced by the recent ones given as two arrays, in their order.
    {"import_player",
     "WITH p AS (INSERT INTO players (app_tag, imei, name, words, best_value, best_at, best_seq, "
     "revision) VALUES ($1, $2, CASE WHEN $3 THEN $4 END, CASE WHEN $5 THEN $6 END, "
     "NULLIF($7, '')::bigint, NULLIF($8, '')::bigint, CASE WHEN $7 = '' THEN NULL ELSE "
     "nextval(pg_get_serial_sequence('scores', 'seq')) END, 1) ON CONFLICT (app_tag, imei) DO "
     "UPDATE SET name = EXCLUDED.name, words = EXCLUDED.words, best_value = EXCLUDED.best_value, "
     "best_at = EXCLUDED.best_at, best_seq = EXCLUDED.best_seq, revision = players.revision + 1 "
     "RETURNING id), d AS (DELETE FROM scores WHERE player_id = (SELECT id FROM p)) INSERT INTO "
     "scores (player_id, value, at) SELECT (SELECT id FROM p), r.value, r.at FROM "
     "unnest($9::bigint[], $10::bigint[]) WITH ORDINALITY AS r(value, at, n) ORDER BY r.n"},
    {"remove_player",
     "WITH p AS (DELETE FROM players WHERE app_tag = $1 AND imei = $2 RETURNING id), d AS "
     "(DELETE FROM scores WHERE player_id IN (SELECT id FROM p)), r AS (INSERT INTO removals "
     "(app_tag, imei) SELECT $1, $2 FROM p) SELECT count(*) FROM p"},
}};
// The comparison is strict: a later score equal to the best changes nothing, so the best keeps the
// time and sequence number at which it was first reached.
constexpr const char* SET_BEST =
    "UPDATE players SET best_value = $1, best_at = $2, best_seq = $3 WHERE id = $4 AND "
    "(best_value IS NULL OR best_value < $1)";

// Text without a number gives 0, as does a NULL column, which libpq hands over as an empty string.
// Where NULL means something of its own, test for it before calling this.
std::int64_t toInt(const char* text) {
    std::int64_t v = 0;
    std::string_view s(text);
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

}  // namespace

// One libpq connection with its prepared statements.
class PostgresStore::Connection {
public:
    // libpq takes a connect_timeout of zero or less as waiting without end, so the least passed on
    // is one second.
    Connection(const std::string& conninfo, const PostgresTimeouts& timeouts)
        : statementMs_(timeouts.statementMs) {
        // The address is expanded into its parameters; the time-out given after it wins.
        std::string connectS = std::to_string(std::max(timeouts.connectS, 1));
        const char* const keys[] = {"dbname", "connect_timeout", nullptr};
        const char* const values[] = {conninfo.c_str(), connectS.c_str(), nullptr};
        pg_ = PQconnectdbParams(keys, values, 1);
        if (PQstatus(pg_) != CONNECTION_OK) {
            // Copied before PQfinish, which frees the connection that owns the message.
            std::string why = PQerrorMessage(pg_);
            PQfinish(pg_);
            pg_ = nullptr;
            throw StoreUnavailable("cannot reach the database: " + trimmed(why));
        }
        exec(("SET statement_timeout = " + std::to_string(statementMs_)).c_str());
    }
    ~Connection() {
        if (pg_) PQfinish(pg_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False once an answer was overdue or libpq saw the connection fail; giveBack and the rollback
    // in Transaction both go by it.
    bool healthy() const { return !broken_ && PQstatus(pg_) == CONNECTION_OK; }

    // Whether a connection that lay idle in the pool still holds. A server that shut down or
    // restarted meanwhile has sent its farewell and closed it, which libpq would notice only
    // at the next statement, failing that call; nothing else arrives on an idle connection,
    // so anything to read (or a hang-up) means it is gone. Checked without waiting.
    bool stillOpen() const {
        if (!healthy()) return false;
        pollfd p{PQsocket(pg_), POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

    // Prepared statements belong to one database session, so each new connection needs this before
    // run() can name them. The schema must be current by then, since the server checks tables and
    // columns while preparing.
    void prepareAll() {
        for (const Prepared& p : STATEMENTS) prepare(p.name, p.sql);
        prepare("set_best", SET_BEST);
    }

    // A result that frees itself.
    using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

    // `sql` may hold several statements separated by semicolons, as the migrations do; query() and
    // run() take one statement each.
    Result exec(const char* sql) { return check(sent(PQsendQuery(pg_, sql), sql), sql); }

    // A statement of its own, its values bound as parameters.
    Result query(const char* sql, std::initializer_list<std::string> params) {
        // The pointers lead into the strings of `params`, which live until the call is over.
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const std::string& p : params) values.push_back(p.c_str());
        // No parameter types are given, so the server infers them; where it could not, the SQL
        // carries a cast such as $1::bigint. Results come as text, which toInt reads.
        int ok = PQsendQueryParams(pg_, sql, static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        return check(sent(ok, sql), sql);
    }

    Result run(const char* statement, std::initializer_list<std::string> params) {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const std::string& p : params) values.push_back(p.c_str());
        int ok = PQsendQueryPrepared(pg_, statement, static_cast<int>(values.size()), values.data(),
                                     nullptr, nullptr, 0);
        return check(sent(ok, statement), statement);
    }

private:
    void prepare(const char* name, const char* sql) {
        check(sent(PQsendPrepare(pg_, name, sql, 0, nullptr), name), name);
    }

    // The last result of a statement sent (as PQexec gives it), waited for no longer than the
    // statement's time-out and a second: the database cancels a slow statement by itself, so
    // past that it is gone or cut off, and the connection is given up.
    PGresult* sent(int ok, const char* what) {
        // Nothing was sent; check() takes the null result as a failure and finds the reason in the
        // connection.
        if (!ok) return nullptr;
        using Clock = std::chrono::steady_clock;
        // One deadline for all results of the call, not one for each: with a statement time-out of
        // 5000 ms the whole wait ends after 6000 ms.
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(statementMs_ + 1000);
        PGresult* last = nullptr;
        for (;;) {
            while (PQisBusy(pg_)) {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                pollfd p{PQsocket(pg_), POLLIN, 0};
                // The time left is worked out anew in each round, so a wake-up without a complete
                // result does not lengthen the wait. With no time left, `ready` becomes 0 and is
                // handled as a time-out.
                int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
                if (ready == 0) {
                    if (last) PQclear(last);
                    // Set before the throw, so that the unwinding Transaction sends no ROLLBACK on
                    // this connection and giveBack drops it.
                    broken_ = true;
                    throw StoreTimeout("the database did not answer " + std::string(what) +
                                       " within " + std::to_string(statementMs_ + 1000) + " ms");
                }
                // An interrupted poll is no failure: the loop reads what has arrived and waits on.
                // PQconsumeInput must be called here, as PQisBusy by itself reads nothing from the
                // socket.
                if ((ready < 0 && errno != EINTR) || !PQconsumeInput(pg_)) break;
            }
            PGresult* r = PQgetResult(pg_);
            // A null result marks the end of the command. libpq accepts no new command before
            // that, so results are read to the end even when one of them is an error.
            if (!r) return last;
            // An error result is the one to report; later ones add nothing to it.
            if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
                PQclear(r);
            } else {
                if (last) PQclear(last);
                last = r;
            }
            // On a lost connection no further results are waited for; check() reports what there
            // is.
            if (!healthy()) return last;
        }
    }

    // Takes ownership of `raw`, so the result is freed on the throwing paths too. Gives back
    // successful results only; callers need not test the status again.
    Result check(PGresult* raw, const char* what) {
        Result r(raw, &PQclear);
        ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
        std::string why = trimmed(PQerrorMessage(pg_));
        const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        // 57014 is a cancelled query. It has to be tested before isShutdown, which matches the
        // whole class 57 and would report the time-out as a database gone away.
        if (state && std::string_view(state) == "57014") {
            throw StoreTimeout("the database cancelled " + std::string(what) +
                               " past the statement time-out");
        }
        // A lost connection (or a server shutting down) is unavailability, not a fault.
        if (!healthy() || isShutdown(r.get())) {
            throw StoreUnavailable("the database went away during " + std::string(what) + ": " +
                                   why);
        }
        throw StoreError("database: " + std::string(what) + ": " + why);
    }

    static bool isShutdown(const PGresult* r) {
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        // Class 57: operator intervention (admin shutdown, crash shutdown, cannot connect now).
        return state && std::string_view(state).substr(0, 2) == "57";
    }

    // libpq ends its messages with a line feed, which would otherwise end up inside the
    // exception's text.
    static std::string trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }

    PGconn* pg_ = nullptr;
    int statementMs_;
    // Set when a statement's answer did not come in time: its state is unknown, so the
    // connection is not used again.
    bool broken_ = false;
};

// A connection taken from the pool for one call; back into the pool when healthy.
class PostgresStore::Lease {
public:
    Lease(PostgresStore& store, std::unique_ptr<Connection> c) : store_(store), c_(std::move(c)) {}
    // Callers declare the lease before their Transaction. Destruction runs the other way round, so
    // the transaction is finished before another thread can get the connection.
    ~Lease() { store_.giveBack(std::move(c_)); }
    // Leaves the other lease with a null pointer, which giveBack ignores, so one connection is not
    // returned twice.
    Lease(Lease&& o) noexcept : store_(o.store_), c_(std::move(o.c_)) {}
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

private:
    PostgresStore& store_;
    std::unique_ptr<Connection> c_;
};

namespace {

// BEGIN ... COMMIT, rolled back when left by an exception.
class Transaction {
public:
    explicit Transaction(PostgresStore::Connection& c) : c_(c) { c_.exec("BEGIN"); }
    ~Transaction() {
        if (done_) return;
        try {
            // Skipped on an unhealthy connection, which could not answer; closing it makes the
            // server roll back.
            if (c_.healthy()) c_.exec("ROLLBACK");
        } catch (const StoreError&) {
            // The connection is dropped from the pool; the server rolls back by itself.
        }
    }
    void commit() {
        c_.exec("COMMIT");
        // Set only after COMMIT succeeded; if it throws, the destructor still tries a rollback.
        done_ = true;
    }

private:
    PostgresStore::Connection& c_;
    bool done_ = false;
};

// Keeps NULL apart from an empty string: an absent name and empty words are different things in a
// record.
std::optional<std::string> text(const PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col)) return std::nullopt;
    return std::string(PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col)));
}

std::int64_t number(const PGresult* r, int row, int col) {
    return toInt(PQgetvalue(r, row, col));
}

// `first` is the column of app_tag; imei, name, words, best_value, best_at, best_seq and revision
// must follow in that order. read_player starts at 0, while forEachPlayer has the id in front and
// passes 1. A NULL best_value alone decides that there is no best score.
void readPlayerRow(const PGresult* r, int row, int first, PlayerRecord& p) {
    p.appTag = text(r, row, first).value_or("");
    p.imei = text(r, row, first + 1).value_or("");
    p.name = text(r, row, first + 2);
    p.words = text(r, row, first + 3);
    if (!PQgetisnull(r, row, first + 4)) {
        p.best = ScoreRecord{number(r, row, first + 4), number(r, row, first + 5),
                             number(r, row, first + 6)};
    }
    p.revision = number(r, row, first + 7);
}

// Called first in the transactions that change a name, words or a score. A second writer of the
// same player waits here until the first one commits, so its later statements see the first one's
// scores. The call raises the revision, once per transaction: setAll writes name, words and score
// under a single new revision.
std::int64_t playerId(PostgresStore::Connection& c, const std::string& appTag,
                      const std::string& imei) {
    auto r = c.run("player_id", {appTag, imei});
    return number(r.get(), 0, 0);
}

// Reads the player as the transaction on `c` sees it, its own uncommitted writes included. With
// `allRecent` the lower bound on time is the smallest 64-bit number, so every stored score comes
// back and `now` has no effect.
PlayerRecord load(PostgresStore::Connection& c, std::int64_t id, TimeMs now, bool allRecent) {
    PlayerRecord p;
    std::string idText = std::to_string(id);
    {
        auto r = c.run("read_player", {idText});
        if (PQntuples(r.get()) != 1) throw StoreError("database: player " + idText + " vanished");
        readPlayerRow(r.get(), 0, 0, p);
    }
    auto r =
        c.run("read_scores", {idText, std::to_string(allRecent ? INT64_MIN : now - SEVEN_DAYS_MS)});
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        p.recent.push_back(
            ScoreRecord{number(r.get(), i, 0), number(r.get(), i, 1), number(r.get(), i, 2)});
    }
    return p;
}

// Keeps the stored scores non-rising, with at most two of one value. With 90, 70, 70 stored,
// posting 80 deletes both 70s and leaves 90, 80; posting 70 instead deletes the second 70 and
// leaves 90, 70, 70 with the new one last. Scores seven days old or older at the time `at` go as
// well.
void storeScore(PostgresStore::Connection& c, std::int64_t id, std::int64_t value, TimeMs at) {
    std::string idText = std::to_string(id);
    std::string valueText = std::to_string(value);
    std::string atText = std::to_string(at);
    c.run("drop_scores", {idText, std::to_string(at - SEVEN_DAYS_MS), valueText});
    // Must run before the insert: it deletes all but the earliest score of this value, so
    // afterwards it would delete the new one.
    c.run("drop_repeats", {idText, valueText});
    auto r = c.run("insert_score", {idText, valueText, atText});
    // The best score takes the sequence number of the row just inserted, so both name the same
    // posting when ties are broken.
    std::string seq = PQgetvalue(r.get(), 0, 0);
    c.run("set_best", {valueText, atText, seq, idText});
}

}  // namespace

// A pool size of 0 counts as 1; with no connection allowed, every lease would time out.
PostgresStore::PostgresStore(std::string conninfo, std::size_t poolSize, PostgresTimeouts timeouts)
    : conninfo_(std::move(conninfo)), poolSize_(poolSize ? poolSize : 1), timeouts_(timeouts) {
    // One connection at once: the database must be there, and its schema current before
    // any statement is prepared against it.
    auto c = std::make_unique<Connection>(conninfo_, timeouts_);
    migrate(*c);
    c->prepareAll();
    std::lock_guard lock(mutex_);
    ++open_;
    idle_.push_back(std::move(c));
}

// Defined here because destroying the pool's connections needs the complete Connection class,
// which only this source has.
PostgresStore::~PostgresStore() = default;

// Takes an idle connection if one still holds, else opens a new one while fewer than poolSize_ are
// open, else waits for one to come back. `open_` counts idle, leased and still connecting ones
// alike.
PostgresStore::Lease PostgresStore::lease() {
    std::unique_lock lock(mutex_);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts_.poolWaitMs);
    for (;;) {
        if (!idle_.empty()) {
            std::unique_ptr<Connection> c = std::move(idle_.back());
            idle_.pop_back();
            if (c->stillOpen()) return Lease(*this, std::move(c));
            --open_;  // dropped: a new one is made below
            continue;
        }
        if (open_ < poolSize_) break;
        // A time-out alone is not enough to give up: a connection or a free place may have turned
        // up at the last moment, and then the loop goes round again to take it.
        if (available_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
            open_ >= poolSize_) {
            throw StoreTimeout("no database connection came free within " +
                               std::to_string(timeouts_.poolWaitMs) + " ms");
        }
    }
    // The place is reserved before the lock is released, so threads connecting at the same time
    // cannot exceed poolSize_. Connecting happens without the lock because it can take seconds,
    // and other threads can meanwhile take and return connections.
    ++open_;
    lock.unlock();
    try {
        auto c = std::make_unique<Connection>(conninfo_, timeouts_);
        c->prepareAll();
        return Lease(*this, std::move(c));
    } catch (...) {
        // Gives up the reserved place and wakes one waiter, who may now open a connection of its
        // own.
        std::lock_guard relock(mutex_);
        --open_;
        available_.notify_one();
        throw;
    }
}

void PostgresStore::giveBack(std::unique_ptr<Connection> c) {
    // Null comes from a lease that was moved from.
    if (!c) return;
    std::lock_guard lock(mutex_);
    if (c->healthy()) {
        idle_.push_back(std::move(c));
    } else {
        --open_;
    }
    // Notifies in both cases: a returned connection can be taken, and a dropped one leaves room to
    // open another.
    available_.notify_one();
}

// All steps and the version number are committed together, so a failing step leaves the schema as
// it was.
void PostgresStore::migrate(Connection& c) {
    Transaction t(c);
    // Taken before the version is read: a server that waited here then reads the version the other
    // one committed and does not repeat its steps. The lock ends with the transaction.
    c.exec(MIGRATION_LOCK);
    c.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    auto r = c.exec("SELECT version FROM schema_version");
    // A table without a row means a new database, version 0.
    int version = PQntuples(r.get()) ? static_cast<int>(number(r.get(), 0, 0)) : 0;
    if (version > SCHEMA_VERSION) {
        throw StoreError("the database has schema version " + std::to_string(version) +
                         ", newer than this server's " + std::to_string(SCHEMA_VERSION));
    }
    // MIGRATIONS[v] leads from version v to v + 1: a database at version 2 runs the entries with
    // index 2 and 3 and ends at 4.
    for (int v = version; v < SCHEMA_VERSION; ++v) c.exec(MIGRATIONS[v]);
    if (version == 0) {
        c.query("INSERT INTO schema_version VALUES ($1)", {std::to_string(SCHEMA_VERSION)});
    } else if (version < SCHEMA_VERSION) {
        c.query("UPDATE schema_version SET version = $1", {std::to_string(SCHEMA_VERSION)});
    }
    t.commit();
}

int PostgresStore::schemaVersion() {
    Lease c = lease();
    auto r = c->exec("SELECT version FROM schema_version");
    return PQntuples(r.get()) ? static_cast<int>(number(r.get(), 0, 0)) : 0;
}

PlayerRecord PostgresStore::setName(const std::string& appTag, const std::string& imei,
                                    const std::string& name) {
    Lease c = lease();
    Transaction t(*c);
    std::int64_t id = playerId(*c, appTag, imei);
    c->run("set_name", {name, std::to_string(id)});
    // No time is passed in here, so all stored scores are returned, including those that have left
    // the seven-day window since the last posting.
    PlayerRecord p = load(*c, id, 0, true);
    t.commit();
    return p;
}

PlayerRecord PostgresStore::setWords(const std::string& appTag, const std::string& imei,
                                     const std::string& words) {
    Lease c = lease();
    Transaction t(*c);
    std::int64_t id = playerId(*c, appTag, imei);
    c->run("set_words", {words, std::to_string(id)});
    PlayerRecord p = load(*c, id, 0, true);
    t.commit();
    return p;
}

PlayerRecord PostgresStore::postScore(const std::string& appTag, const std::string& imei,
                                      std::int64_t value, TimeMs at) {
    Lease c = lease();
    Transaction t(*c);
    std::int64_t id = playerId(*c, appTag, imei);
    storeScore(*c, id, value, at);
    // Read back inside the transaction, so the record holds the new revision and this score's
    // sequence number.
    PlayerRecord p = load(*c, id, at, false);
    t.commit();
    return p;
}

PlayerRecord PostgresStore::setAll(const std::string& appTag, const std::string& imei,
                                   const std::string& name, const std::string& words,
                                   std::int64_t value, TimeMs at) {
    Lease c = lease();
    Transaction t(*c);
    std::int64_t id = playerId(*c, appTag, imei);
    std::string idText = std::to_string(id);
    c->run("set_name", {name, idText});
    c->run("set_words", {words, idText});
    storeScore(*c, id, value, at);
    PlayerRecord p = load(*c, id, at, false);
    t.commit();
    return p;
}

std::optional<PlayerRecord> PostgresStore::player(const std::string& appTag,
                                                  const std::string& imei, TimeMs now) {
    Lease c = lease();
    // One snapshot for the player's row and its scores.
    Transaction t(*c);
    // Looks the player up without playerId, so that asking for an unknown player does not create
    // one.
    auto r = c->run("find_player", {appTag, imei});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    PlayerRecord p = load(*c, number(r.get(), 0, 0), now, false);
    t.commit();
    return p;
}

// `visit` runs while this call holds its connection and its transaction; a visitor that calls the
// store again takes a second connection from the pool.
void PostgresStore::forEachPlayer(TimeMs now,
                                  const std::function<void(const PlayerRecord&)>& visit) {
    Lease c = lease();
    Transaction t(*c);
    // Two ordered reads merged, rather than one scores query per player; a REPEATABLE READ
    // snapshot so both see the same moment.
    c->exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    auto players = c->exec(
        "SELECT id, app_tag, imei, name, words, best_value, best_at, best_seq, revision FROM "
        "players ORDER BY id");
    auto scores = c->query(
        "SELECT player_id, value, at, seq FROM scores WHERE at > $1 ORDER BY player_id, seq",
        {std::to_string(now - SEVEN_DAYS_MS)});
    int s = 0;
    int scoreRows = PQntuples(scores.get());
    for (int i = 0; i < PQntuples(players.get()); ++i) {
        std::int64_t id = number(players.get(), i, 0);
        PlayerRecord p;
        readPlayerRow(players.get(), i, 1, p);
        // Both results are ordered by player id, so `s` only moves forward. With players 1, 2, 3
        // and scores of 1 and 3, player 2 stops at once at the first row of 3 and gets none.
        for (; s < scoreRows && number(scores.get(), s, 0) <= id; ++s) {
            if (number(scores.get(), s, 0) == id) {
                p.recent.push_back(ScoreRecord{number(scores.get(), s, 1),
                                               number(scores.get(), s, 2),
                                               number(scores.get(), s, 3)});
            }
        }
        visit(p);
    }
    t.commit();
}

// Finds players by the database's own clock: 60000 and 5000 select changes less than 60 seconds
// old but at least 5 seconds old. `now` serves only to pick the recent scores. Rows whose
// changed_at is NULL are not found, as the comparison is not true for them.
void PostgresStore::forEachChangedBetween(int fromMsAgo, int toMsAgo, TimeMs now,
                                          const WantedRevision& wanted,
                                          const std::function<void(const PlayerRecord&)>& visit) {
    Lease c = lease();
    Transaction t(*c);
    c->exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    auto ids = c->query(
        "SELECT id, app_tag, imei, revision FROM players WHERE changed_at > now() - $1::bigint * "
        "interval '1 millisecond' "
        "AND changed_at <= now() - $2::bigint * interval '1 millisecond' ORDER BY id",
        {std::to_string(fromMsAgo), std::to_string(toMsAgo)});
    for (int i = 0; i < PQntuples(ids.get()); ++i) {
        // `wanted` decides from the tag, the identifier and the revision alone, so the full record
        // is read only for players the caller asks for.
        if (wanted(PQgetvalue(ids.get(), i, 1), PQgetvalue(ids.get(), i, 2),
                   number(ids.get(), i, 3)))
            visit(load(*c, number(ids.get(), i, 0), now, false));
    }
    t.commit();
}

// `next` fills the record and gives false at the end. The whole import is one transaction: if
// `next` or a statement throws, no player of it is stored. A player that occurs twice ends up as
// its last record, since each one replaces the row and the scores before it.
std::size_t PostgresStore::importRecords(const std::function<bool(PlayerRecord&)>& next) {
    Lease c = lease();
    Transaction t(*c);
    std::size_t count = 0;
    PlayerRecord p;
    while (next(p)) {
        // Builds two PostgreSQL array texts of equal length: scores 90@1000 and 70@2000 give
        // {90,70} and {1000,2000}, which the statement pairs up by position. No recent scores give
        // {} twice, which inserts no row.
        std::string values = "{", times = "{";
        for (std::size_t i = 0; i < p.recent.size(); ++i) {
            if (i) {
                values += ",";
                times += ",";
            }
            values += std::to_string(p.recent[i].value);
            times += std::to_string(p.recent[i].at);
        }
        values += "}";
        times += "}";
        // Name and words each go with a flag, because an empty string may be a real value and
        // cannot stand for absence. For the best score an empty string does mean none, as no
        // number is written that way.
        c->run("import_player", {p.appTag, p.imei, p.name ? "true" : "false", p.name.value_or(""),
                                 p.words ? "true" : "false", p.words.value_or(""),
                                 p.best ? std::to_string(p.best->value) : "",
                                 p.best ? std::to_string(p.best->at) : "", values, times});
        ++count;
        // Starts the next player from an empty record, so that `next` cannot carry over a name or
        // scores of this one.
        p = PlayerRecord();
    }
    t.commit();
    return count;
}

// The statement deletes the player and its scores and writes the removal note from the deleted
// row, so an unknown player leaves no note and gives false.
bool PostgresStore::removePlayer(const std::string& appTag, const std::string& imei) {
    Lease c = lease();
    Transaction t(*c);
    auto r = c->run("remove_player", {appTag, imei});
    bool removed = number(r.get(), 0, 0) > 0;
    t.commit();
    return removed;
}

// Gives the notes in rising id order; the id of the last one serves as `after` in the next call.
std::vector<RemovedPlayer> PostgresStore::removedSince(std::int64_t after) {
    Lease c = lease();
    auto r = c->query("SELECT id, app_tag, imei FROM removals WHERE id > $1 ORDER BY id",
                      {std::to_string(after)});
    std::vector<RemovedPlayer> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        out.push_back(RemovedPlayer{number(r.get(), i, 0), text(r.get(), i, 1).value_or(""),
                                    text(r.get(), i, 2).value_or("")});
    }
    return out;
}

// Gives 0 when nothing was ever removed. Ids start at 1, so removedSince(0) reads all notes.
std::int64_t PostgresStore::lastRemoval() {
    Lease c = lease();
    auto r = c->exec("SELECT coalesce(max(id), 0) FROM removals");
    return number(r.get(), 0, 0);
}

namespace {

// Each board as rows of (player_id, value, at, seq): the overall best, or the seven-day best,
// which is a player's earliest score still in the window (recent scores never rise).
std::string boardRows(Board board) {
    // Both forms take $1 as the tag and $2 as the start of the window, so the callers bind the
    // same values for either board. The overall board has no use for $2; its test for NULL, true
    // for any number, keeps the parameter in the statement with a known type.
    if (board == Board::overall) {
        return "SELECT id AS player_id, best_value AS value, best_at AS at, best_seq AS seq "
               "FROM players WHERE app_tag = $1 AND best_value IS NOT NULL AND $2::bigint IS NOT "
               "NULL";
    }
    // DISTINCT ON keeps the first row of each player in the given order, that is the one with the
    // lowest seq. Of the scores 90, 70, 70 that is 90; once it leaves the window, the first 70
    // takes its place.
    return "SELECT DISTINCT ON (s.player_id) s.player_id, s.value, s.at, s.seq FROM scores s "
           "JOIN players p ON p.id = s.player_id WHERE p.app_tag = $1 AND s.at > $2::bigint "
           "ORDER BY s.player_id, s.seq";
}

}  // namespace

// Counts the entries ahead of the player: a higher value, or the same value posted earlier, or the
// same time with a lower seq. With 90@1000, 90@2000 and 80@500 on the board, the player of 90@2000
// has one ahead. topFromTables sorts by the same three keys, and the two must stay in step.
Standing PostgresStore::standingFromTables(Board board, const std::string& appTag,
                                           const std::string& imei, TimeMs now) {
    std::string sql =
        "WITH board AS (" + boardRows(board) +
        "), me AS (SELECT b.* FROM board b JOIN players p ON p.id = b.player_id WHERE p.imei = $3) "
        "SELECT (SELECT count(*) FROM board b, me WHERE b.value > me.value OR (b.value = me.value "
        "AND (b.at < me.at OR (b.at = me.at AND b.seq < me.seq)))), (SELECT count(*) FROM me), "
        "p.name, p.words FROM players p WHERE p.app_tag = $1 AND p.imei = $3";
    Lease c = lease();
    auto r = c->query(sql.c_str(), {appTag, std::to_string(now - SEVEN_DAYS_MS), imei});
    Standing s;
    // An unknown player gives an empty Standing, without rank, name or words.
    if (PQntuples(r.get()) == 0) return s;
    // The first count is 0 both for the leader and for a player with no score on this board. The
    // second count tells them apart: it is 0 when the player is not on the board, and the rank
    // then stays unset while name and words are still filled in.
    if (number(r.get(), 0, 1) > 0) s.rank = static_cast<std::uint64_t>(number(r.get(), 0, 0));
    s.name = text(r.get(), 0, 2);
    s.words = text(r.get(), 0, 3);
    return s;
}

std::vector<RankedEntry> PostgresStore::topFromTables(Board board, const std::string& appTag,
                                                      std::size_t count, TimeMs now) {
    // Ties go to the earlier posting, then to the lower seq, so the order is the same from call to
    // call. Fewer players than `count` give a shorter list.
    std::string sql = "WITH board AS (" + boardRows(board) +
                      ") SELECT p.name, p.words, b.value FROM board b JOIN players p ON p.id = "
                      "b.player_id ORDER BY b.value DESC, b.at, b.seq LIMIT $3::bigint";
    Lease c = lease();
    auto r =
        c->query(sql.c_str(), {appTag, std::to_string(now - SEVEN_DAYS_MS), std::to_string(count)});
    std::vector<RankedEntry> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back(RankedEntry{text(r.get(), i, 0), text(r.get(), i, 1), number(r.get(), i, 2)});
    return out;
}

}  // namespace rankserver
