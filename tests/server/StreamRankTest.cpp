// Servers that each keep the whole index in memory and follow the changes in one Redis stream:
// a write through any of them is in the next read from every other, ranks agree with a
// brute-force model, and a stream that lost changes is noticed and made good from PostgreSQL.
#include "Backends.h"
#include "PostgresInstance.h"
#include "RankTestSupport.h"

#include "server/MemoryRankIndex.h"
#include "server/PostgresStore.h"
#include "server/RedisChangeStream.h"
#include "server/StreamRankIndex.h"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <random>
#include <thread>

using nlohmann::json;
using namespace ranktest;
using rankserver::Board;
using rankserver::PlayerRecord;
using rankserver::ScoreRecord;

namespace {

const char* const TAG = "stream";

json ask(int port, const Fields& f, const std::string& context) {
    HttpAnswer a = post(port, formBody(f));
    EXPECT_EQ(a.status, 200) << context << ": " << a.body;
    return a.status == 200 ? json::parse(a.body) : json::object();
}

// The servers' options on `place` with the index following the stream in `redis` (the test's
// Redis by default).
std::vector<std::string> streamOptions(const Backend& place, std::string redis = "") {
    if (redis.empty()) redis = sharedRedis().uri();
    std::vector<std::string> o = place.serverOptions();
    auto rank = std::find(o.begin(), o.end(), "--rank");
    if (rank == o.end()) {
        o.insert(o.end(), {"--rank", "stream+" + redis});
    } else {
        *(rank + 1) = "stream+" + redis;
    }
    return o;
}

using Model = BestModel;

// Both boards' first ten (by name, every player has one) and the player's own place.
void expectAnswers(int port, const Model& m, const std::string& imei, const std::string& context) {
    std::vector<std::string> board = m.board();
    for (const char* action : {"getRankJSON", "getSevenDaysRankJSON"}) {
        json j = ask(port, listForm(action, TAG, imei, 10), context);
        ASSERT_EQ(j["dataList"].size(), std::min<std::size_t>(10, board.size()))
            << context << " " << action;
        for (std::size_t i = 0; i < j["dataList"].size(); ++i) {
            EXPECT_EQ(j["dataList"][i]["userName"], m.names.at(board[i]))
                << context << " " << action << " #" << i;
            EXPECT_EQ(j["dataList"][i]["value"], m.best.at(board[i]).value)
                << context << " " << action << " #" << i;
        }
        std::size_t place = m.place(imei);
        EXPECT_EQ(j["nowUserRank"], place < board.size() ? std::to_string(place + 1) + "名" : "0名")
            << context << " " << action << " " << imei;
    }
}

class StreamServersTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!Backend::available("postgres_redis")) GTEST_SKIP() << "PostgreSQL or Redis missing";
        place = std::make_unique<Backend>("postgres_redis", dir.path());
    }
    ScratchDir dir;
    std::unique_ptr<Backend> place;
};

// Random scores with many ties and renames, each through one server and read back through the
// next one round: the lists and places always agree with the model.
TEST_P(StreamServersTest, EveryWriteIsInTheNextReadFromAnotherServer) {
    const int count = GetParam();
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < count; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(dir.path(), streamOptions(*place)));
    }
    Model m;
    std::mt19937 rng(static_cast<unsigned>(26 + count));
    const int players = 30;
    for (int p = 0; p < players; ++p) {
        std::string imei = "p" + std::to_string(p);
        std::string name = "n" + std::to_string(p);
        ask(servers[static_cast<std::size_t>(p % count)]->port(), nameForm(TAG, imei, name),
            "naming");
        m.names[imei] = name;
    }
    const int writes = count == 2 ? 1200 : 1500;
    for (int k = 0; k < writes; ++k) {
        std::string imei = "p" + std::to_string(rng() % players);
        std::size_t to = rng() % static_cast<std::size_t>(count);
        std::size_t from = (to + 1 + rng() % static_cast<std::size_t>(count - 1)) %
                           static_cast<std::size_t>(count);
        std::string context = "write " + std::to_string(k) + " through " + std::to_string(to) +
                              ", read through " + std::to_string(from);
        if (k % 9 == 8) {
            std::string name = "r" + std::to_string(k % 1000) + "x" + imei.substr(1);
            ask(servers[to]->port(), nameForm(TAG, imei, name), context);
            m.names[imei] = name;
        } else {
            std::int64_t value = rng() % 12;
            ask(servers[to]->port(), scoresForm(TAG, imei, value), context);
            m.score(imei, value);
        }
        expectAnswers(servers[from]->port(), m, imei, context);
        if (::testing::Test::HasFailure()) return;
    }
    for (std::size_t s = 0; s < servers.size(); ++s) {
        std::vector<std::string> board = m.board();
        for (std::size_t i = 0; i < board.size(); ++i) {
            EXPECT_EQ(ask(servers[s]->port(), listForm("getUserRank", TAG, board[i], 1),
                          "end")["nowUserRank"],
                      std::to_string(i + 1) + "名")
                << "server " << s << " " << board[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, StreamServersTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::to_string(p.param) + "_servers";
                         });

// One command to a Redis of the test's (its shared one by default); the reply's integer, or
// -1 for any other reply.
long long redisCall(const std::vector<std::string>& argv, int port = 0) {
    redisContext* c = redisConnect("127.0.0.1", port ? port : sharedRedis().port());
    if (!c || c->err) throw std::runtime_error("cannot reach the test's Redis");
    std::vector<const char*> args;
    std::vector<std::size_t> lengths;
    for (const std::string& a : argv) {
        args.push_back(a.data());
        lengths.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(args.size()), args.data(), lengths.data()));
    long long out = r && r->type == REDIS_REPLY_INTEGER ? r->integer : -1;
    if (r) freeReplyObject(r);
    redisFree(c);
    return out;
}

// Three servers on a three-master Redis Cluster, each told a different master: the stream's
// slot lives on one of them, and the others redirect. That master killed and restarted empty:
// the servers notice the lost stream, load from PostgreSQL and agree again.
TEST(StreamClusterTest, ServersOnAClusterAgreeThroughAMasterRestart) {
    if (!Backend::available("postgres_redis")) GTEST_SKIP() << "PostgreSQL or Redis missing";
    ScratchDir dir;
    Backend place("postgres_memory", dir.path());
    RedisCluster cluster;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < RedisCluster::MASTERS; ++i) {
        servers.push_back(
            std::make_unique<ServerProcess>(dir.path(), streamOptions(place, cluster.uri(i))));
    }
    Model m;
    std::mt19937 rng(3);
    const int players = 12;
    for (int p = 0; p < players; ++p) {
        std::string imei = "p" + std::to_string(p);
        m.names[imei] = "n" + std::to_string(p);
        ask(servers[static_cast<std::size_t>(p) % servers.size()]->port(),
            nameForm(TAG, imei, m.names[imei]), "naming");
    }
    int k = 0;
    auto writeAndRead = [&](int count, const std::string& phase) {
        for (int end = k + count; k < end; ++k) {
            std::string imei = "p" + std::to_string(rng() % players);
            std::int64_t value = rng() % 7;
            std::size_t to = static_cast<std::size_t>(k) % servers.size();
            std::string context = phase + ", write " + std::to_string(k);
            ask(servers[to]->port(), scoresForm(TAG, imei, value), context);
            m.score(imei, value);
            expectAnswers(servers[(to + 1) % servers.size()]->port(), m, imei, context);
        }
    };
    writeAndRead(60, "before");
    // The master holding the stream answers for its keys; the others redirect.
    int holder = -1;
    for (int i = 0; i < RedisCluster::MASTERS; ++i) {
        if (redisCall({"EXISTS", rankserver::RedisChangeStream::HEAD_KEY}, cluster.port(i)) == 1)
            holder = i;
    }
    ASSERT_GE(holder, 0) << "no master holds the stream";
    cluster.restartMaster(holder);
    for (const auto& s : servers) expectAnswers(s->port(), m, "p0", "after the restart");
    writeAndRead(40, "after the restart");
}

// Two indexes in this process, each on its own connections to one PostgreSQL database, as
// two servers have them.
class StreamGapTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Backend::available("postgres_redis")) GTEST_SKIP() << "PostgreSQL or Redis missing";
        place = std::make_unique<Backend>("postgres_redis", dir.path());
        for (int i = 0; i < 2; ++i) {
            auto store = place->openStore();
            auto* tables = dynamic_cast<rankserver::TableRanks*>(store.get());
            ASSERT_NE(tables, nullptr);
            indexes.push_back(std::make_unique<rankserver::StreamRankIndex>(sharedRedis().uri(),
                                                                            *store, *tables));
            indexes.back()->rebuild(*store, now);
            stores.push_back(std::move(store));
        }
    }
    void score(int through, const std::string& imei, std::int64_t value) {
        at += 1;
        indexes[static_cast<std::size_t>(through)]->update(
            stores[static_cast<std::size_t>(through)]->postScore(TAG, imei, value, at));
        best[imei] = std::max(best[imei], value);
    }
    // Every player's place as the index answers it, against the store's players ranked by
    // brute force.
    void expectExact(rankserver::StreamRankIndex& index, const std::string& context) {
        std::vector<PlayerRecord> players;
        stores[0]->forEachPlayer(at, [&](const PlayerRecord& p) {
            if (p.best) players.push_back(p);
        });
        std::sort(players.begin(), players.end(), [](const auto& x, const auto& y) {
            if (x.best->value != y.best->value) return x.best->value > y.best->value;
            if (x.best->at != y.best->at) return x.best->at < y.best->at;
            return x.best->seq < y.best->seq;
        });
        ASSERT_EQ(players.size(), best.size()) << context;
        index.beforeRead(at);
        for (std::size_t i = 0; i < players.size(); ++i) {
            EXPECT_EQ(players[i].best->value, best[players[i].imei]) << context;
            EXPECT_EQ(index.standing(Board::overall, TAG, players[i].imei, at).rank, i)
                << context << " " << players[i].imei;
        }
        std::vector<rankserver::RankedEntry> top = index.top(Board::sevenDay, TAG, 100, at);
        ASSERT_EQ(top.size(), players.size()) << context;
        for (std::size_t i = 0; i < top.size(); ++i) {
            EXPECT_EQ(top[i].value, players[i].best->value) << context << " #" << i;
        }
    }
    // Reads while a gap is being made good come from the tables; once the load is done the
    // index answers again.
    void expectHealed(rankserver::StreamRankIndex& index, std::uint64_t reloads,
                      const std::string& context) {
        index.beforeRead(at);
        EXPECT_FALSE(index.exact()) << context << ": the gap went unnoticed";
        expectExact(index, context + ", answered while loading");
        index.waitForReload();
        index.beforeRead(at);
        EXPECT_TRUE(index.exact()) << context;
        EXPECT_EQ(index.reloads(), reloads + 1) << context;
        expectExact(index, context + ", after the load");
    }

    ScratchDir dir;
    std::unique_ptr<Backend> place;
    std::vector<std::unique_ptr<rankserver::Store>> stores;
    std::vector<std::unique_ptr<rankserver::StreamRankIndex>> indexes;
    rankserver::TimeMs now = 1'700'000'000'000;
    rankserver::TimeMs at = now;
    std::map<std::string, std::int64_t> best;
};

TEST_F(StreamGapTest, RedisRestartedEmptyIsNoticedAndMadeGoodFromTheStore) {
    for (int k = 0; k < 20; ++k) score(k % 2, "p" + std::to_string(k % 7), k % 5);
    expectExact(*indexes[1], "before the restart");
    EXPECT_TRUE(indexes[1]->exact());
    sharedRedis().restartEmpty();
    // Written through the first while the second still holds the old stream's position.
    for (int k = 0; k < 6; ++k) score(0, "q" + std::to_string(k), 10 + k);
    expectHealed(*indexes[1], 0, "the second");
    expectHealed(*indexes[0], 0, "the first");
    // And the new stream is followed from there on.
    score(1, "p0", 99);
    expectExact(*indexes[0], "a write after the heal");
    EXPECT_EQ(indexes[0]->reloads(), 1u);
}

TEST_F(StreamGapTest, AChangeMissingFromTheStreamIsNoticedAndMadeGoodFromTheStore) {
    for (int k = 0; k < 10; ++k) score(0, "p" + std::to_string(k), k % 3);
    expectExact(*indexes[1], "before");
    score(0, "lost", 50);
    score(0, "kept", 40);
    // The change of "lost" taken out of the stream, as a trim past a slow reader would.
    rankserver::RedisChangeStream stream(sharedRedis().uri(), {});
    std::vector<rankserver::RedisChangeStream::Change> tail = stream.after("0-0", 1000);
    ASSERT_EQ(tail.size(), 12u);
    ASSERT_EQ(tail[10].player.imei, "lost");
    ASSERT_EQ(redisCall({"XDEL", rankserver::RedisChangeStream::STREAM_KEY, tail[10].id}), 1);
    expectHealed(*indexes[1], 0, "after the trim");
}

// Redis down: a write commits in the store but cannot be appended, so it is refused as
// unavailable (a retry is harmless); reads answer from the store's tables, exactly. Redis back
// (empty): the servers load again and follow the new stream.
TEST_F(StreamGapTest, RedisDownMeansTablesAnswerAndWritesAreRefusedUntilItIsBack) {
    for (int k = 0; k < 8; ++k) score(k % 2, "p" + std::to_string(k), k % 4);
    expectExact(*indexes[1], "before");
    sharedRedis().stop();
    at += 1;
    PlayerRecord committed = stores[0]->postScore(TAG, "while-down", 30, at);
    best["while-down"] = 30;
    EXPECT_THROW(indexes[0]->update(committed), rankserver::StreamUnavailable);
    for (auto& index : indexes) {
        expectExact(*index, "while Redis is down");
        EXPECT_FALSE(index->exact()) << "answered from an index that cannot follow the stream";
    }
    sharedRedis().start();
    // Connections are tried again after a pause of at most five seconds.
    for (auto& index : indexes) {
        for (int i = 0; i < 120 && !index->exact(); ++i) {
            index->beforeRead(at);
            index->waitForReload();
            if (!index->exact()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(index->exact()) << "Redis is back";
        EXPECT_EQ(index->reloads(), 1u);
    }
    score(1, "after", 31);
    for (auto& index : indexes) expectExact(*index, "after Redis came back");
}

// A server stopped between committing a write and appending it: the write is only in the
// store. Another server's sweep passes it on, once, to every server.
TEST_F(StreamGapTest, AWriteCommittedButNeverAppendedIsPassedOnByASweep) {
    for (int k = 0; k < 8; ++k) score(k % 2, "p" + std::to_string(k), k % 3);
    expectExact(*indexes[1], "before");
    // Committed through the first, which stops before telling the stream.
    at += 1;
    stores[0]->postScore(TAG, "stranded", 77, at);
    stores[0]->setName(TAG, "p1", "renamed");
    best["stranded"] = 77;
    // Too recent for the sweep: its own server may still be appending it.
    EXPECT_EQ(indexes[1]->sweep(30000, 60000), 0u);
    EXPECT_EQ(indexes[1]->sweep(30000, 0), 2u);
    EXPECT_EQ(indexes[1]->sweep(30000, 0), 0u) << "passed on again";
    EXPECT_EQ(indexes[0]->sweep(30000, 0), 0u) << "passed on again by another server";
    for (auto& index : indexes) {
        expectExact(*index, "after the sweep");
        EXPECT_EQ(index->standing(Board::overall, TAG, "p1", at).name, "renamed");
        EXPECT_EQ(index->reloads(), 0u);
    }
}

// A change as carried in the stream reads back as the same player, whatever the texts hold.
TEST(RedisChangeStreamTest, AChangeReadsBackAsThePlayerItCarried) {
    std::vector<PlayerRecord> players;
    players.push_back({"t", "i", std::nullopt, std::nullopt, std::nullopt, {}, 3});
    players.push_back({"t", "i", "", "", ScoreRecord{0, 0, 1}, {ScoreRecord{0, 0, 1}}, 1});
    players.push_back({"tag,;",
                       "id;,",
                       "名前,;",
                       "a;b,c",
                       ScoreRecord{-5, 17, 9},
                       {ScoreRecord{7, 10, 2}, ScoreRecord{5, 12, 4}, ScoreRecord{-5, 17, 9}},
                       123456789012});
    for (const PlayerRecord& p : players) {
        std::optional<PlayerRecord> back =
            rankserver::RedisChangeStream::decode(rankserver::RedisChangeStream::encode(p));
        ASSERT_TRUE(back) << p.imei;
        EXPECT_EQ(*back, p) << p.imei;
    }
    // Damaged fields are refused rather than read as a different player.
    for (const std::vector<std::string>& damaged :
         std::vector<std::vector<std::string>>{{"tag", "t"},
                                               {"tag", "t", "imei", "i", "rev", "x"},
                                               {"tag", "t", "imei", "i", "best", "1,2"},
                                               {"tag", "t", "imei", "i", "recent", "1,2,3;"}}) {
        EXPECT_FALSE(rankserver::RedisChangeStream::decode(damaged)) << damaged.back();
    }
}

// A change applied twice, or a late older one, leaves the newest state.
TEST(MemoryRankIndexTest, AnOlderOrRepeatedRevisionIsNotTakenOver) {
    rankserver::MemoryRankIndex index;
    auto state = [](std::int64_t revision, const char* name, std::int64_t value) {
        return PlayerRecord{TAG, "p",     name, std::nullopt, ScoreRecord{value, 1, revision},
                            {},  revision};
    };
    struct Case {
        PlayerRecord record;
        bool taken;
    };
    const Case cases[] = {{state(1, "one", 5), true},
                          {state(3, "three", 4), true},
                          {state(2, "two", 9), false},
                          {state(3, "three", 4), false},
                          {state(4, "four", 1), true}};
    for (const Case& c : cases) {
        EXPECT_EQ(index.updateIfNewer(c.record), c.taken) << *c.record.name;
    }
    rankserver::Standing s = index.standing(Board::overall, TAG, "p", 2);
    EXPECT_EQ(s.name, "four");
    std::vector<rankserver::RankedEntry> top = index.top(Board::overall, TAG, 5, 2);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].value, 1);
}

}  // namespace
