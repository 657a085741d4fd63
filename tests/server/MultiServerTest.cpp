// Several rank-server processes on one PostgreSQL and one Redis answering as one service, and
// what happens to them when a server is killed, Redis loses its data or PostgreSQL stops.
#include "Backends.h"
#include "PostgresInstance.h"
#include "RankTestSupport.h"

#include "server/MemoryRankIndex.h"
#include "server/PostgresStore.h"
#include "server/RedisRankIndex.h"
#include "server/SqliteStore.h"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

using nlohmann::json;
using namespace ranktest;

namespace {

// Drives server processes, and in two tests the index classes directly, against the shared
// PostgreSQL and Redis, and compares the answers with ranks worked out separately. Most tests send
// writes through ask(), repeat them in an Expected model and let expectRanks() compare the two.
// The kill test takes its ranks from the store through expectIndexMatchesStore() instead, and
// redisCall() changes Redis behind the servers' backs. Both database servers are shared by the
// whole test program, so a test that stops one has to start it again.
const char* const TAG = "multi";

// Any status but 200 is recorded as a failure and gives an empty object, so the caller's lookups
// find null and its own checks fail too, instead of a parse error ending the test.
json ask(int port, const Fields& f, const std::string& context) {
    HttpAnswer a = post(port, formBody(f));
    EXPECT_EQ(a.status, 200) << context << ": " << a.body;
    return a.status == 200 ? json::parse(a.body) : json::object();
}

using Expected = BestModel;

// Both boards' first ten and every player's own place, as answered by the server on `port`.
void expectRanks(int port, const Expected& e, const std::string& context) {
    std::vector<std::string> board = e.board();
    ASSERT_FALSE(board.empty());
    for (const char* action : {"getRankJSON", "getSevenDaysRankJSON"}) {
        // Asks as the last player on the board, whose place equals the number of players: with 12
        // players the answer must be "12名". That checks the size of the board even though only ten
        // entries are listed.
        json j = ask(port, listForm(action, TAG, board.back(), 10), context);
        ASSERT_EQ(j["dataList"].size(), std::min<std::size_t>(10, board.size()))
            << context << " " << action;
        for (std::size_t i = 0; i < j["dataList"].size(); ++i) {
            const json& entry = j["dataList"][i];
            // Tied entries have equal values, so this alone does not show their order; the names,
            // where known, and the single places asked for below do.
            EXPECT_EQ(entry["value"], e.best.at(board[i]).value) << context << " #" << i;
            auto name = e.names.find(board[i]);
            if (name != e.names.end()) {
                EXPECT_EQ(entry["userName"], name->second) << context << " #" << i;
            }
        }
        EXPECT_EQ(j["nowUserRank"], std::to_string(board.size()) + "名")
            << context << " " << action;
    }
    // No two players share a place, even on equal values, so asking for each one checks how ties
    // are ordered.
    for (std::size_t i = 0; i < board.size(); ++i) {
        EXPECT_EQ(ask(port, listForm("getUserRank", TAG, board[i], 1), context)["nowUserRank"],
                  std::to_string(i + 1) + "名")
            << context << " " << board[i];
    }
}

class MultiServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can use the place
        // without checking it.
        if (!Backend::available("postgres_redis")) GTEST_SKIP() << "PostgreSQL or Redis missing";
        place = std::make_unique<Backend>("postgres_redis", dir.path());
    }
    std::unique_ptr<ServerProcess> start() {
        // Every server started here gets the options of the same place, and so works on the same
        // database and the same Redis.
        return std::make_unique<ServerProcess>(dir.path(), place->serverOptions());
    }
    ScratchDir dir;
    std::unique_ptr<Backend> place;
};

TEST_F(MultiServerTest, AScorePostedToOneIsInTheNextListReadFromTheOther) {
    auto a = start();
    auto b = start();
    ServerProcess* servers[] = {a.get(), b.get()};
    Expected e;
    // A fixed seed gives the same writes on each run, so a failure can be repeated.
    std::mt19937 rng(16);
    for (int k = 0; k < 40; ++k) {
        std::string imei = "p" + std::to_string(rng() % 12);
        std::int64_t value = rng() % 9;  // many ties
        // The server written to alternates and the other one is read: write 0 goes to a and is
        // read from b, write 1 the other way round.
        int to = k % 2;
        int from = 1 - to;
        std::string context = "write " + std::to_string(k);
        if (k % 5 == 4) {
            std::string name = "n" + std::to_string(k);
            ask(servers[to]->port(), nameForm(TAG, imei, name), context);
            e.names[imei] = name;
            // A player with a name but no score is not on the board yet, so there is no place to
            // check. The name stays in the model for when a score arrives.
            if (!e.best.count(imei)) continue;
        } else {
            ask(servers[to]->port(), scoresForm(TAG, imei, value), context);
            e.score(imei, value);
        }
        std::vector<std::string> board = e.board();
        // The index counts from 0 and the answer from 1, hence the place + 1 below.
        std::size_t place = std::find(board.begin(), board.end(), imei) - board.begin();
        json j = ask(servers[from]->port(), listForm("getRankJSON", TAG, imei, 10), context);
        ASSERT_EQ(j["nowUserRank"], std::to_string(place + 1) + "名") << context;
        ASSERT_EQ(j["dataList"].size(), std::min<std::size_t>(10, board.size())) << context;
        EXPECT_EQ(j["dataList"][0]["value"], e.best[board[0]].value) << context;
        if (e.names.count(imei)) {
            EXPECT_EQ(j["nowUserName"], e.names[imei]) << context;
        }
    }
    expectRanks(a->port(), e, "server a");
    expectRanks(b->port(), e, "server b");
}

// Ranks of every stored player by brute force from PostgreSQL's tables, and each server's
// answers compared with them.
void expectIndexMatchesStore(rankserver::Store& store, std::initializer_list<int> ports,
                             const std::string& context) {
    std::vector<rankserver::PlayerRecord> players;
    store.forEachPlayer(0, [&](const rankserver::PlayerRecord& p) {
        if (p.appTag == TAG && p.best) players.push_back(p);
    });
    // The higher value comes first, then the earlier time, then the lower sequence number: 5
    // scored at time 10 stands before 5 scored at time 20. This order has to be the same as the
    // one the servers rank by.
    std::sort(players.begin(), players.end(), [](const auto& x, const auto& y) {
        if (x.best->value != y.best->value) return x.best->value > y.best->value;
        if (x.best->at != y.best->at) return x.best->at < y.best->at;
        return x.best->seq < y.best->seq;
    });
    for (int port : ports) {
        for (std::size_t i = 0; i < players.size(); ++i) {
            EXPECT_EQ(
                ask(port, listForm("getUserRank", TAG, players[i].imei, 1), context)["nowUserRank"],
                std::to_string(i + 1) + "名")
                << context << " port " << port << " " << players[i].imei;
        }
    }
}

TEST_F(MultiServerTest, KillNineOfOneServerDuringWritesLosesNoAcknowledgedWrite) {
    // Runs through all rounds, so it has to show the scores taken by each killed server without
    // having received them itself.
    auto other = start();
    std::mt19937 rng(99);
    std::map<std::string, std::int64_t> acked;
    for (int round = 0; round < 3; ++round) {
        auto victim = start();
        // The counter is atomic because the main thread reads it while the writer runs. The plain
        // map beside it belongs to the writer until the join.
        std::atomic<int> ackedNow{0};
        std::map<std::string, std::int64_t> ackedThisRound;
        // The port is copied so that the thread never touches the server object, which the main
        // thread kills meanwhile.
        std::thread writer([&, port = victim->port()] {
            // An exception leaving the thread would end the whole test program, and a connection
            // to a killed server may well fail.
            try {
                HttpConnection c(port);
                for (int k = 0; k < 5000; ++k) {
                    // The name is new for each round and each write, so no later score can change
                    // a value that was acknowledged.
                    std::string imei = "r" + std::to_string(round) + "-" + std::to_string(k);
                    std::int64_t value = k % 7;
                    if (!c.send(postRequest(formBody(scoresForm(TAG, imei, value))))) return;
                    std::optional<HttpAnswer> answer = c.receive();
                    if (!answer || answer->status != 200) return;
                    // Noted only after a 200. A write cut off before its answer may or may not be
                    // in the database, and the test claims nothing about it.
                    ackedThisRound[imei] = value;
                    ++ackedNow;
                }
            } catch (const std::exception&) {
            }
        });
        // Waits for 20 acknowledged writes, so that the kill comes in the middle of the work, but
        // gives up after 5000 sleeps of 1 ms if the writer has stopped early.
        for (int i = 0; i < 5000 && ackedNow < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A random delay below 20 ms lets the kill fall at a different point of a write in each
        // round.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        victim->kill9();
        // The map may be read only after the join. The writer ends by itself, as its connection
        // fails once the server is dead.
        writer.join();
        ASSERT_GT(ackedThisRound.size(), 0u) << "round " << round;
        acked.insert(ackedThisRound.begin(), ackedThisRound.end());

        auto restarted = start();
        std::unique_ptr<rankserver::Store> store = place->openStore();
        std::string context = "round " + std::to_string(round);
        // Goes through the writes of the earlier rounds as well, so a loss caused by a later kill
        // or restart would show.
        for (const auto& [imei, value] : acked) {
            std::optional<rankserver::PlayerRecord> p = store->player(TAG, imei, 0);
            ASSERT_TRUE(p && p->best) << context << ": " << imei << " not in PostgreSQL";
            EXPECT_EQ(p->best->value, value) << context << ": " << imei;
        }
        // The ranks come from the store and not from the acknowledged writes, because a last write
        // stored without an answer rightly takes a place too.
        expectIndexMatchesStore(*store, {other->port(), restarted->port()}, context);
    }
}

TEST_F(MultiServerTest, RedisRestartedEmptyMidRunRebuildsTheRanks) {
    auto a = start();
    auto b = start();
    ServerProcess* servers[] = {a.get(), b.get()};
    Expected e;
    std::mt19937 rng(7);
    auto write = [&](int k) {
        std::string imei = "p" + std::to_string(rng() % 15);
        std::int64_t value = rng() % 6;
        ask(servers[k % 2]->port(), scoresForm(TAG, imei, value), "write " + std::to_string(k));
        e.score(imei, value);
    };
    for (int k = 0; k < 25; ++k) write(k);
    sharedRedis().restartEmpty();
    // Both servers find the index gone at once: reads first, then writes.
    std::thread ra([&] { expectRanks(a->port(), e, "a after the restart"); });
    // Both threads only read the model and are joined before the next write changes it.
    std::thread rb([&] { expectRanks(b->port(), e, "b after the restart"); });
    ra.join();
    rb.join();
    // Emptied a second time so that a write, not a read, is the first request to meet the missing
    // index.
    sharedRedis().restartEmpty();
    for (int k = 25; k < 50; ++k) write(k);
    expectRanks(a->port(), e, "a after writes");
    expectRanks(b->port(), e, "b after writes");
}

// One command to the test's Redis: a string or status reply as text, "(nil)" for none.
std::string redisCall(const std::vector<std::string>& argv) {
    // redisConnect reports a failed connection in the context it returns, so both the pointer and
    // its error field are checked.
    redisContext* c = redisConnect("127.0.0.1", sharedRedis().port());
    if (!c || c->err) throw std::runtime_error("cannot reach the test's Redis");
    std::vector<const char*> args;
    std::vector<std::size_t> lengths;
    for (const std::string& a : argv) {
        // Pointers into the caller's strings, passed with their lengths: an argument may contain
        // spaces or zero bytes and is still sent as one.
        args.push_back(a.data());
        lengths.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(args.size()), args.data(), lengths.data()));
    std::string out = "(nil)";
    // Replies of other types, such as integers and errors, also read as "(nil)".
    if (r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)) {
        out.assign(r->str, r->len);
    }
    if (r) freeReplyObject(r);
    redisFree(c);
    return out;
}

// A server killed in the middle of a rebuild leaves the index part-built and its lock held.
// The part built is never answered from, and once the lock lapses another server rebuilds.
TEST_F(MultiServerTest, AnIndexLeftPartBuiltIsNeverAnsweredFromAndIsRebuilt) {
    auto a = start();
    Expected e;
    for (int k = 0; k < 12; ++k) {
        // Twelve writes to nine players: p0, p1 and p2 get a second, higher score, p0 for example
        // 0 and then 1.
        std::string imei = "p" + std::to_string(k % 9);
        ask(a->port(), scoresForm(TAG, imei, k % 4), "write");
        e.score(imei, k % 4);
    }
    redisCall({"FLUSHALL"});
    redisCall({"SET", "rank:built", "building"});
    // Redis drops the key after 1500 ms, which stands for the lock of a dead server lapsing.
    redisCall({"SET", "rank:rebuilding", "a-killed-server", "PX", "1500"});
    expectRanks(a->port(), e, "while the dead server's lock holds");
    // Still the mark set above, so the server gave the right ranks without finishing a rebuild
    // under another's lock.
    EXPECT_EQ(redisCall({"GET", "rank:built"}), "building");
    // Must be longer than the 1500 ms of the lock, or the next check would still find it held.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    expectRanks(a->port(), e, "after the lock lapsed");
    EXPECT_EQ(redisCall({"GET", "rank:built"}), "1");
    EXPECT_EQ(redisCall({"GET", "rank:rebuilding"}), "(nil)");  // released when done
    // Redis forgetting the scripts the server loaded costs a reload, nothing else.
    redisCall({"SCRIPT", "FLUSH"});
    // The best score of p0 was 1, so 9 moves it to the top and the ranks change only if the update
    // reached the index.
    ask(a->port(), scoresForm(TAG, "p0", 9), "after SCRIPT FLUSH");
    e.score("p0", 9);
    expectRanks(a->port(), e, "after SCRIPT FLUSH");
    EXPECT_EQ(redisCall({"GET", "rank:built"}), "1");
}

// A list longer than the index fetches names and words in at once keeps every entry's own
// name and words, in the order the in-memory index gives from the same store.
TEST(RedisRankIndexTest, ALongListKeepsEachEntrysNameAndWords) {
    if (!RedisInstance::available()) GTEST_SKIP() << "Redis is not installed";
    ScratchDir dir;
    sharedRedis().restartEmpty();
    rankserver::SqliteStore store(dir.file("rank.sqlite3"));
    std::vector<rankserver::SqliteStore::Imported> players;
    const rankserver::TimeMs now = 1'700'000'000'000;
    // About 12 players share each value, but their times all differ, so every tie has one right
    // order. All times lie within two seconds of now, so the seven-day board holds everyone too.
    // Every third player has no words, so words shifted by one entry would show.
    for (int i = 0; i < 1234; ++i) {
        // Some players without words, values with ties.
        players.push_back({TAG, "p" + std::to_string(i), "n" + std::to_string(i),
                           i % 3 ? "w" + std::to_string(i) : "", i % 97, now - i});
    }
    store.importPlayers(players);
    rankserver::RedisRankIndex redis(sharedRedis().uri(), store, nullptr);
    rankserver::MemoryRankIndex memory;
    redis.rebuild(store, now);
    memory.rebuild(store, now);
    for (auto board : {rankserver::Board::overall, rankserver::Board::sevenDay}) {
        // The limit of 2000 is above the 1234 players, so the whole list is compared.
        std::vector<rankserver::RankedEntry> got = redis.top(board, TAG, 2000, now);
        std::vector<rankserver::RankedEntry> want = memory.top(board, TAG, 2000, now);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].value, want[i].value) << "#" << i;
            EXPECT_EQ(got[i].name, want[i].name) << "#" << i;
            EXPECT_EQ(got[i].words, want[i].words) << "#" << i;
        }
    }
}

// Two servers setting one player's name commit in one order and may tell Redis in the other:
// the older state, arriving last, does not bring back the older name or words.
TEST(RedisRankIndexTest, ALateOlderStateDoesNotBringBackAnOlderName) {
    if (!Backend::available("postgres_redis")) GTEST_SKIP() << "PostgreSQL or Redis missing";
    ScratchDir dir;
    Backend place("postgres_redis", dir.path());
    std::unique_ptr<rankserver::Store> store = place.openStore();
    std::unique_ptr<rankserver::RankIndex> index = place.openIndex(*store);
    const rankserver::TimeMs now = 1'700'000'000'000;
    index->rebuild(*store, now);
    index->update(store->postScore(TAG, "p", 5, now));
    // The score of 3 is below the 5 already stored, so the best value stays 5 while name and words
    // are set.
    rankserver::PlayerRecord older = store->setAll(TAG, "p", "old", "old words", 3, now + 1);
    rankserver::PlayerRecord newer = store->setName(TAG, "p", "new");
    ASSERT_LT(older.revision, newer.revision);
    // Handed over in the reverse of the order they were stored in. The revision is what tells the
    // index that the second one is out of date.
    index->update(newer);
    index->update(older);
    rankserver::Standing s = index->standing(rankserver::Board::overall, TAG, "p", now + 2);
    EXPECT_EQ(s.name, "new");
    // Setting only the name left the words alone, so the newer state still carries them.
    EXPECT_EQ(s.words, "old words");
    // Ranks in the index count from 0, unlike the places in the servers' answers.
    EXPECT_EQ(s.rank, 0u);
    std::vector<rankserver::RankedEntry> top =
        index->top(rankserver::Board::sevenDay, TAG, 10, now + 2);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "new");
    EXPECT_EQ(top[0].value, 5);
}

// PostgreSQL down: writes are refused with 503 and change nothing; reads answer from the
// index; once the database is back the same servers write again.
class StoreDownTest : public ::testing::TestWithParam<std::string> {};

TEST_P(StoreDownTest, WritesGet503WhileReadsGoOnThenWritesSucceedAgain) {
    if (!Backend::available(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    ScratchDir dir;
    Backend place(GetParam(), dir.path());
    ServerProcess server(dir.path(), place.serverOptions());
    Expected e;
    for (int k = 0; k < 12; ++k) {
        // Twelve writes to eight players, some with a lower second score: p2 gets 2 and then 0 and
        // must keep 2.
        std::string imei = "p" + std::to_string(k % 8);
        ask(server.port(), scoresForm(TAG, imei, k % 5), "before");
        e.score(imei, k % 5);
    }
    sharedPostgres().stop();
    // Each of these would show if it were stored: a new leader, an additional player, a name, and
    // a name with words and a higher score.
    for (const Fields& f : {scoresForm(TAG, "p1", 100), scoresForm(TAG, "new", 3),
                            nameForm(TAG, "p2", "Ann"), allDataForm(TAG, "p3", "Bo", "hi", 50)}) {
        EXPECT_EQ(post(server.port(), formBody(f)).status, 503);
    }
    // The model was not told of the refused writes, so the ranks must be exactly those from before
    // the stop.
    expectRanks(server.port(), e, "while PostgreSQL is down");
    sharedPostgres().start();
    // The database is back: writes succeed again (bounded wait for it to accept connections).
    int status = 0;
    // At most 50 tries with 100 ms between them. Posting the same score again is harmless, as only
    // the best one counts.
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = post(server.port(), formBody(scoresForm(TAG, "p1", 100))).status;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(status, 200);
    e.score("p1", 100);
    expectRanks(server.port(), e, "after PostgreSQL came back");
    // Stopped and started again between two requests: the connections the server kept are
    // closed by then, and the next write is still answered.
    sharedPostgres().stop();
    sharedPostgres().start();
    // Sent once with no retry, unlike the loop above, so the server itself has to replace its
    // closed connections.
    EXPECT_EQ(post(server.port(), formBody(scoresForm(TAG, "p2", 100))).status, 200);
    e.score("p2", 100);
    expectRanks(server.port(), e, "after a restart of PostgreSQL");
    // The refused writes left nothing behind.
    std::unique_ptr<rankserver::Store> store = place.openStore();
    // Read from PostgreSQL through a store of the test's own, so neither the server nor its index
    // can hide a leftover.
    EXPECT_FALSE(store->player(TAG, "new", 0));
    // This player exists from the accepted scores, so only the name from the refused write has to
    // be absent.
    EXPECT_FALSE(store->player(TAG, "p2", 0)->name);
    EXPECT_FALSE(store->player(TAG, "p3", 0)->name);
}

INSTANTIATE_TEST_SUITE_P(Postgres, StoreDownTest,
                         ::testing::Values("postgres_memory", "postgres_redis"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
