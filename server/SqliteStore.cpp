/*
 * Keeps players, their recent scores and the removals in one SQLite file over a single connection.
 * Name, words and score writes go through committed(), where one of the waiting threads runs all
 * their writes in one transaction; imports and removals open a Transaction of their own. Such a
 * write finds or makes the player's row with playerId(), changes it, and reads back the record to
 * return with load(). mutex_ guards the connection and its statements, queueMutex_ just the
 * waiting list and its flags. playerId(), storeScore() and load() take no lock and rely on their
 * caller holding mutex_.
 */
#include "server/SqliteStore.h"

#include "server/RecentScores.h"

#include <sqlite3.h>

#include <exception>
#include <string_view>

namespace rankserver {

namespace {

// Each entry takes the schema from the version before it to its own number (index + 1).
// A new version appends a step; a step once released never changes.
const char* const MIGRATIONS[] = {
    // 1: players with name, words and best score; the recent scores of each player.
    "CREATE TABLE players ("
    "  id INTEGER PRIMARY KEY,"
    "  app_tag TEXT NOT NULL,"
    "  imei TEXT NOT NULL,"
    "  name TEXT,"
    "  words TEXT,"
    "  best_value INTEGER,"
    "  best_at INTEGER,"
    "  best_seq INTEGER,"
    "  UNIQUE (app_tag, imei));"
    "CREATE TABLE scores ("
    "  seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  player_id INTEGER NOT NULL REFERENCES players(id),"
    "  value INTEGER NOT NULL,"
    "  at INTEGER NOT NULL);"
    "CREATE INDEX scores_of_player ON scores (player_id, seq);",
    // 2: the players the operator removed, for the servers running on the file.
    "CREATE TABLE removals ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  app_tag TEXT NOT NULL,"
    "  imei TEXT NOT NULL);",
};
constexpr int MIGRATION_COUNT = sizeof(MIGRATIONS) / sizeof(MIGRATIONS[0]);
static_assert(MIGRATION_COUNT == SqliteStore::SCHEMA_VERSION);

std::optional<std::string> columnText(sqlite3_stmt* s, int col) {
    // The type is asked before the text is fetched, since fetching can convert the value. NULL
    // becomes nothing, which stays apart from an empty text. The bytes are copied because SQLite's
    // pointer does not outlast the row.
    if (sqlite3_column_type(s, col) == SQLITE_NULL) return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
}

}  // namespace

// A prepared statement in use: binds in order, steps, and resets when it goes out of scope
// so that the next use starts clean whatever happened.
class SqliteStore::Statement {
public:
    Statement(SqliteStore& store, sqlite3_stmt* s) : store_(store), s_(s) {}
    ~Statement() {
        // Without the reset a statement left on a row would keep its read open; without the
        // clearing its old values would stay bound for the next use.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Statement& bind(std::string_view text) {
        // Parameters count from 1, hence the increment before use. SQLITE_TRANSIENT makes SQLite
        // copy the text, so a temporary may end before the step.
        check(sqlite3_bind_text(s_, ++n_, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(std::int64_t v) {
        check(sqlite3_bind_int64(s_, ++n_, v));
        return *this;
    }
    Statement& bindNull() {
        check(sqlite3_bind_null(s_, ++n_));
        return *this;
    }
    // True while a row is there.
    bool step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        store_.fail("step");
    }
    void run() {
        while (step()) {
        }
    }
    sqlite3_stmt* get() { return s_; }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) store_.fail("bind");
    }
    SqliteStore& store_;
    sqlite3_stmt* s_;
    int n_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class SqliteStore::Transaction {
public:
    // Taking the write lock at the start lets the busy wait happen here; a transaction that began
    // as a reader could be refused later, in the middle of its work.
    explicit Transaction(SqliteStore& store) : store_(store) { store_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // Not exec(), which throws and must not do so while another exception is under way. If
        // SQLite has already rolled back by itself, this fails without effect.
        if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        store_.exec("COMMIT");
        // Set after COMMIT went through: a failed COMMIT still gets its rollback from the
        // destructor.
        done_ = true;
    }

private:
    SqliteStore& store_;
    bool done_ = false;
};

// One write of a group, owned by the thread that waits for it.
struct SqliteStore::PendingWrite {
    const std::function<PlayerRecord()>* write;
    std::optional<PlayerRecord> result;
    std::exception_ptr error;
    bool done = false;
};

// Queues one write and returns once its group has been committed or has failed. Say A finds nobody
// committing and runs alone; B and C arrive during its flush and wait. When A is done, one of them
// takes both writes into a single transaction, and the other finds its write done and leaves. A
// write runs on the thread that leads the group, with mutex_ held, so it must not call a method
// that locks mutex_.
PlayerRecord SqliteStore::committed(const std::function<PlayerRecord()>& write) {
    PendingWrite mine{&write, std::nullopt, nullptr, false};
    std::unique_lock queue(queueMutex_);
    pending_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            groupDone_.wait(queue);
            continue;
        }
        // No group is being committed: this thread commits everything that waits.
        committing_ = true;
        std::vector<PendingWrite*> group;
        group.swap(pending_);
        // Released during the commit so that other threads can queue up meanwhile, which is what
        // makes groups larger than one.
        queue.unlock();
        runGroup(group);
        queue.lock();
        // Set with the queue lock held again, because the owners read done under it. An owner that
        // sees it returns and its PendingWrite is gone, so group may not be touched after the lock
        // is released.
        for (PendingWrite* w : group) w->done = true;
        committing_ = false;
        // All are woken: some have a finished write, and one of the others has to lead the next
        // group.
        groupDone_.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
    return std::move(*mine.result);
}

// Leaves each entry with either a result or an error, which committed() depends on. If the second
// of three writes fails by itself, it alone is undone and the others are stored. If COMMIT then
// fails, the first and third get that error and the second keeps its own.
void SqliteStore::runGroup(const std::vector<PendingWrite*>& group) {
    std::lock_guard lock(mutex_);
    try {
        Transaction t(*this);
        for (std::size_t i = 0; i < group.size(); ++i) {
            PendingWrite& w = *group[i];
            exec("SAVEPOINT one_write");
            try {
                w.result = (*w.write)();
                exec("RELEASE one_write");
            } catch (...) {
                w.error = std::current_exception();
                w.result.reset();
                if (sqlite3_get_autocommit(db_)) {
                    // SQLite gave the whole transaction up (a full disk, say): nothing of the
                    // group stays, so none of it may be reported as stored.
                    throw;
                }
                // ROLLBACK TO undoes the write but leaves the savepoint open; RELEASE then removes
                // it, so savepoints do not pile up from one write to the next.
                sqlite3_exec(db_, "ROLLBACK TO one_write; RELEASE one_write", nullptr, nullptr,
                             nullptr);
            }
        }
        t.commit();
    } catch (...) {
        for (PendingWrite* w : group) {
            w->result.reset();
            if (!w->error) w->error = std::current_exception();
        }
    }
}

SqliteStore::SqliteStore(const std::string& path) : path_(path) {
    // NOMUTEX turns off SQLite's own locking of the connection, so mutex_ has to keep threads
    // apart.
    int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open the store " + path + ": " + msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    try {
        exec("PRAGMA journal_mode=WAL");
        // FULL flushes the log at each commit, so a score that was answered as stored survives a
        // power cut. That flush is the cost the groups share.
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        // Has to come before the statements below, which cannot be prepared until their tables
        // exist.
        migrate();
        insertPlayer_ =
            prepare("INSERT INTO players (app_tag, imei) VALUES (?, ?) ON CONFLICT DO NOTHING");
        findPlayer_ = prepare("SELECT id FROM players WHERE app_tag = ? AND imei = ?");
        readPlayer_ = prepare(
            "SELECT app_tag, imei, name, words, best_value, best_at, best_seq FROM players "
            "WHERE id = ?");
        readScores_ = prepare(
            "SELECT value, at, seq FROM scores WHERE player_id = ? AND at > ? ORDER BY seq");
        setName_ = prepare("UPDATE players SET name = ? WHERE id = ?");
        setWords_ = prepare("UPDATE players SET words = ? WHERE id = ?");
        dropScores_ = prepare("DELETE FROM scores WHERE player_id = ? AND (at <= ? OR value < ?)");
        dropRepeats_ = prepare(
            "DELETE FROM scores WHERE player_id = ?1 AND value = ?2 AND seq > (SELECT min(seq) "
            "FROM scores WHERE player_id = ?1 AND value = ?2)");
        insertScore_ = prepare("INSERT INTO scores (player_id, value, at) VALUES (?, ?, ?)");
        setBest_ = prepare(
            "UPDATE players SET best_value = ?, best_at = ?, best_seq = ? WHERE id = ? AND "
            "(best_value IS NULL OR best_value < ?)");
    } catch (...) {
        // The destructor does not run after a throwing constructor, so the cleanup is repeated
        // here. Statements go first, since sqlite3_close refuses a connection that still has some.
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        sqlite3_close(db_);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
}

void SqliteStore::fail(const char* what) {
    std::string msg = std::string("store ") + path_ + ": " + what + ": " + sqlite3_errmsg(db_);
    // Another process (an operator's import, say) held the file longer than the busy wait:
    // nothing was committed, and the same write may go through later.
    if ((sqlite3_extended_errcode(db_) & 0xFF) == SQLITE_BUSY) throw StoreUnavailable(msg);
    throw StoreError(msg);
}

void SqliteStore::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        if ((sqlite3_extended_errcode(db_) & 0xFF) == SQLITE_BUSY) {
            throw StoreUnavailable("store " + path_ + ": " + msg);
        }
        throw StoreError("store " + path_ + ": " + msg);
    }
}

sqlite3_stmt* SqliteStore::prepareOnce(const char* sql, sqlite3_stmt*& slot) {
    // Prepared at first use and then kept; a failed prepare leaves the slot null, so the next call
    // tries again.
    if (!slot) slot = prepare(sql);
    return slot;
}

sqlite3_stmt* SqliteStore::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        fail("prepare");
    }
    statements_.push_back(s);
    return s;
}

// A new file reports version 0 and runs the steps from index 0; a file at version 1 starts at
// index 1. Step and version number are committed together, so a stop in between leaves the file at
// a whole version. A newer file is refused before any step runs.
void SqliteStore::migrate() {
    int version = schemaVersion();
    if (version > SCHEMA_VERSION) {
        throw StoreError("store " + path_ + " has schema version " + std::to_string(version) +
                         ", newer than this server's " + std::to_string(SCHEMA_VERSION));
    }
    for (int v = version; v < SCHEMA_VERSION; ++v) {
        Transaction t(*this);
        exec(MIGRATIONS[v]);
        exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
        t.commit();
    }
}

int SqliteStore::schemaVersion() {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &s, nullptr) != SQLITE_OK) {
        fail("schema version");
    }
    int rc = sqlite3_step(s);
    int v = rc == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    if (v < 0) fail("schema version");
    return v;
}

// The insert does nothing for a known player and then reports no id, so the id is looked up in
// either case. Needs an open write transaction, so that no other process removes the row in
// between.
std::int64_t SqliteStore::playerId(const std::string& appTag, const std::string& imei) {
    Statement(*this, insertPlayer_).bind(appTag).bind(imei).run();
    Statement find(*this, findPlayer_);
    find.bind(appTag).bind(imei);
    if (!find.step()) fail("player vanished");
    return sqlite3_column_int64(find.get(), 0);
}

PlayerRecord SqliteStore::load(std::int64_t id, TimeMs now, bool allRecent) {
    PlayerRecord p;
    {
        Statement read(*this, readPlayer_);
        read.bind(id);
        if (!read.step()) fail("player vanished");
        sqlite3_stmt* s = read.get();
        p.appTag = columnText(s, 0).value_or("");
        p.imei = columnText(s, 1).value_or("");
        p.name = columnText(s, 2);
        p.words = columnText(s, 3);
        if (sqlite3_column_type(s, 4) != SQLITE_NULL) {
            p.best = ScoreRecord{sqlite3_column_int64(s, 4), sqlite3_column_int64(s, 5),
                                 sqlite3_column_int64(s, 6)};
        }
    }
    Statement scores(*this, readScores_);
    // A score exactly seven days old is left out, just as storeScore() deletes it. With allRecent,
    // now is not used and the bound lies below any real time.
    scores.bind(id).bind(allRecent ? INT64_MIN : now - SEVEN_DAYS_MS);
    while (scores.step()) {
        sqlite3_stmt* s = scores.get();
        p.recent.push_back(ScoreRecord{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                                       sqlite3_column_int64(s, 2)});
    }
    return p;
}

// Deletes what no longer needs to be kept, then adds the score. With stored values 80, 50, 30 and
// a new 50, the 30 goes as lower, the 80 and the first 50 stay, and the new row follows: 80, 50,
// 50. One more 50 replaces the last row, so a repeated value keeps its first and its latest row.
void SqliteStore::storeScore(std::int64_t id, std::int64_t value, TimeMs at) {
    Statement(*this, dropScores_).bind(id).bind(at - SEVEN_DAYS_MS).bind(value).run();
    Statement(*this, dropRepeats_).bind(id).bind(value).run();
    Statement(*this, insertScore_).bind(id).bind(value).bind(at).run();
    // Read before another insert changes it. AUTOINCREMENT never gives a number twice, so best_seq
    // keeps its place in the order even after the score's row is deleted.
    std::int64_t seq = sqlite3_last_insert_rowid(db_);
    Statement(*this, setBest_).bind(value).bind(at).bind(seq).bind(id).bind(value).run();
}

PlayerRecord SqliteStore::setName(const std::string& appTag, const std::string& imei,
                                  const std::string& name) {
    return committed([&] {
        std::int64_t id = playerId(appTag, imei);
        Statement(*this, setName_).bind(name).bind(id).run();
        return load(id, 0, true);
    });
}

PlayerRecord SqliteStore::setWords(const std::string& appTag, const std::string& imei,
                                   const std::string& words) {
    return committed([&] {
        std::int64_t id = playerId(appTag, imei);
        Statement(*this, setWords_).bind(words).bind(id).run();
        return load(id, 0, true);
    });
}

PlayerRecord SqliteStore::postScore(const std::string& appTag, const std::string& imei,
                                    std::int64_t value, TimeMs at) {
    return committed([&] {
        std::int64_t id = playerId(appTag, imei);
        storeScore(id, value, at);
        return load(id, at, false);
    });
}

PlayerRecord SqliteStore::setAll(const std::string& appTag, const std::string& imei,
                                 const std::string& name, const std::string& words,
                                 std::int64_t value, TimeMs at) {
    // One write means one savepoint: name, words and score are stored together or not at all.
    return committed([&] {
        std::int64_t id = playerId(appTag, imei);
        Statement(*this, setName_).bind(name).bind(id).run();
        Statement(*this, setWords_).bind(words).bind(id).run();
        storeScore(id, value, at);
        return load(id, at, false);
    });
}

std::optional<PlayerRecord> SqliteStore::player(const std::string& appTag, const std::string& imei,
                                                TimeMs now) {
    std::lock_guard lock(mutex_);
    std::int64_t id = 0;
    {
        Statement find(*this, findPlayer_);
        find.bind(appTag).bind(imei);
        if (!find.step()) return std::nullopt;
        id = sqlite3_column_int64(find.get(), 0);
    }
    return load(id, now, false);
}

// visit runs with mutex_ held, so it must not call back into the store, and other threads wait
// until the whole pass is over.
void SqliteStore::forEachPlayer(TimeMs now, const std::function<void(const PlayerRecord&)>& visit) {
    std::lock_guard lock(mutex_);
    // Two ordered passes merged, rather than one scores query per player.
    sqlite3_stmt* players = nullptr;
    sqlite3_stmt* scores = nullptr;
    const char* playersSql =
        "SELECT id, app_tag, imei, name, words, best_value, best_at, best_seq FROM players "
        "ORDER BY id";
    const char* scoresSql =
        "SELECT player_id, value, at, seq FROM scores WHERE at > ? ORDER BY player_id, seq";
    if (sqlite3_prepare_v2(db_, playersSql, -1, &players, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, scoresSql, -1, &scores, nullptr) != SQLITE_OK) {
        sqlite3_finalize(players);
        fail("prepare");
    }
    struct Finalize {
        sqlite3_stmt* a;
        sqlite3_stmt* b;
        ~Finalize() {
            sqlite3_finalize(a);
            sqlite3_finalize(b);
        }
    } finalize{players, scores};
    sqlite3_bind_int64(scores, 1, now - SEVEN_DAYS_MS);
    int scoreRc = sqlite3_step(scores);
    for (;;) {
        int rc = sqlite3_step(players);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail("read players");
        std::int64_t id = sqlite3_column_int64(players, 0);
        PlayerRecord p;
        p.appTag = columnText(players, 1).value_or("");
        p.imei = columnText(players, 2).value_or("");
        p.name = columnText(players, 3);
        p.words = columnText(players, 4);
        if (sqlite3_column_type(players, 5) != SQLITE_NULL) {
            p.best = ScoreRecord{sqlite3_column_int64(players, 5), sqlite3_column_int64(players, 6),
                                 sqlite3_column_int64(players, 7)};
        }
        // Both passes rise by player id. With players 1 and 3 and score rows for 1, 1, 3, player 1
        // takes two rows and stops at the third. The test is <= so that a row without a listed
        // player is passed over and does not block the rest.
        while (scoreRc == SQLITE_ROW && sqlite3_column_int64(scores, 0) <= id) {
            if (sqlite3_column_int64(scores, 0) == id) {
                p.recent.push_back(ScoreRecord{sqlite3_column_int64(scores, 1),
                                               sqlite3_column_int64(scores, 2),
                                               sqlite3_column_int64(scores, 3)});
            }
            scoreRc = sqlite3_step(scores);
        }
        // An error must not look like the end of the scores, or players would be visited with
        // lists cut short.
        if (scoreRc != SQLITE_ROW && scoreRc != SQLITE_DONE) fail("read scores");
        visit(p);
    }
}

// Adds to what is stored: each score goes through storeScore(), so a better best stays. One
// transaction holds the whole list, and a failure leaves none of it.
void SqliteStore::importPlayers(const std::vector<Imported>& players) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    for (const Imported& i : players) {
        std::int64_t id = playerId(i.appTag, i.imei);
        Statement(*this, setName_).bind(i.name).bind(id).run();
        Statement(*this, setWords_).bind(i.words).bind(id).run();
        storeScore(id, i.value, i.at);
    }
    t.commit();
}

// Replaces, where importPlayers() adds: name, words, best and scores of a player that exists are
// overwritten. A failure, also one thrown by next, undoes the whole import.
std::size_t SqliteStore::importRecords(const std::function<bool(PlayerRecord&)>& next) {
    std::lock_guard lock(mutex_);
    // Statements of their own: an import is rare and runs alone.
    struct Prepared {
        sqlite3_stmt* s = nullptr;
        ~Prepared() { sqlite3_finalize(s); }
    } upsert, clear, insert, lastSeq;
    auto make = [&](Prepared& p, const char* sql) {
        if (sqlite3_prepare_v2(db_, sql, -1, &p.s, nullptr) != SQLITE_OK) fail("prepare");
    };
    Transaction t(*this);
    make(upsert,
         "INSERT INTO players (app_tag, imei, name, words, best_value, best_at, best_seq) "
         "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (app_tag, imei) DO UPDATE SET name = "
         "excluded.name, words = excluded.words, best_value = excluded.best_value, best_at = "
         "excluded.best_at, best_seq = excluded.best_seq RETURNING id");
    make(clear, "DELETE FROM scores WHERE player_id = ?");
    make(insert, "INSERT INTO scores (seq, player_id, value, at) VALUES (?, ?, ?, ?)");
    make(lastSeq,
         "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'scores'), "
         "0), coalesce((SELECT max(best_seq) FROM players), 0))");
    // Starts from the highest number used so far, be it in the table's counter or only in a best.
    // Counter 40 and best 42 give 42, so the first new number is 43.
    std::int64_t seq = 0;
    {
        Statement last(*this, lastSeq.s);
        if (last.step()) seq = sqlite3_column_int64(last.get(), 0);
    }
    auto bindText = [&](Statement& st, const std::optional<std::string>& text) {
        if (text) {
            st.bind(*text);
        } else {
            st.bindNull();
        }
    };
    std::size_t count = 0;
    PlayerRecord p;
    while (next(p)) {
        std::int64_t id = 0;
        {
            Statement up(*this, upsert.s);
            up.bind(p.appTag).bind(p.imei);
            bindText(up, p.name);
            bindText(up, p.words);
            if (p.best) {
                // The best takes its number before the recent scores: from 42, the best gets 43
                // and two scores 44 and 45.
                up.bind(p.best->value).bind(p.best->at).bind(++seq);
            } else {
                up.bindNull().bindNull().bindNull();
            }
            // The whole upsert is done by this first step, and RETURNING gives the id of a new and
            // of an updated row alike.
            if (!up.step()) fail("import player");
            id = sqlite3_column_int64(up.get(), 0);
        }
        Statement(*this, clear.s).bind(id).run();
        for (const ScoreRecord& r : p.recent) {
            Statement(*this, insert.s).bind(++seq).bind(id).bind(r.value).bind(r.at).run();
        }
        ++count;
        p = PlayerRecord();
    }
    // A best's sequence number has no row of its own: the next score must still come after it.
    std::string bump = "UPDATE sqlite_sequence SET seq = max(seq, " + std::to_string(seq) +
                       ") WHERE name = 'scores'";
    exec(bump.c_str());
    // The counter's row appears with the first score ever inserted; until then the update finds
    // nothing and the row is made here.
    if (sqlite3_changes(db_) == 0) {
        exec(("INSERT INTO sqlite_sequence (name, seq) VALUES ('scores', " + std::to_string(seq) +
              ")")
                 .c_str());
    }
    t.commit();
    return count;
}

bool SqliteStore::removePlayer(const std::string& appTag, const std::string& imei) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    std::int64_t id = 0;
    {
        Statement find(*this, findPlayer_);
        find.bind(appTag).bind(imei);
        if (!find.step()) return false;
        id = sqlite3_column_int64(find.get(), 0);
    }
    Statement(*this, prepareOnce("DELETE FROM scores WHERE player_id = ?", deleteScores_))
        .bind(id)
        .run();
    Statement(*this, prepareOnce("DELETE FROM players WHERE id = ?", deletePlayer_)).bind(id).run();
    // Noted in the same transaction, so a follower sees the note exactly when the player is gone.
    Statement(*this,
              prepareOnce("INSERT INTO removals (app_tag, imei) VALUES (?, ?)", noteRemoval_))
        .bind(appTag)
        .bind(imei)
        .run();
    t.commit();
    return true;
}

// The rows come in rising id, which RemovalFollower::poll() needs to move its mark row by row.
std::vector<RemovedPlayer> SqliteStore::removedSince(std::int64_t after) {
    std::lock_guard lock(mutex_);
    Statement read(*this, prepareOnce("SELECT id, app_tag, imei FROM removals WHERE id > ? "
                                      "ORDER BY id",
                                      readRemovals_));
    read.bind(after);
    std::vector<RemovedPlayer> out;
    while (read.step()) {
        out.push_back(RemovedPlayer{sqlite3_column_int64(read.get(), 0),
                                    columnText(read.get(), 1).value_or(""),
                                    columnText(read.get(), 2).value_or("")});
    }
    return out;
}

std::int64_t SqliteStore::lastRemoval() {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT coalesce(max(id), 0) FROM removals", -1, &s, nullptr) !=
        SQLITE_OK) {
        fail("prepare");
    }
    std::int64_t last = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return last;
}

std::string SqliteStore::integrityCheck() {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) {
        fail("integrity check");
    }
    std::string result;
    // A sound file gives the single row "ok"; otherwise the rows describe the problems found.
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (!result.empty()) result += "\n";
        result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    return result;
}

}  // namespace rankserver
