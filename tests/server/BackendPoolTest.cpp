// Store and index work runs on the backend threads, not on the event loops: a store and an index
// that hold every write at a gate the test opens show that a read is answered while a write is
// held, that writes of different players are inside the store together while one player's writes
// never are, and that a full pool answers 503 at once.
#include "RankTestSupport.h"

#include "server/Metrics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <mutex>

using nlohmann::json;
using namespace ranktest;
using namespace rankserver;

namespace {

// Holds every caller until opened; counts who is inside, in all and per player.
class Gate {
public:
    void pass(const std::string& player) {
        std::unique_lock lock(mutex_);
        ++inside_;
        ++perPlayer_[player];
        maxInside_ = std::max(maxInside_, inside_);
        maxPerPlayer_ = std::max(maxPerPlayer_, perPlayer_[player]);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --inside_;
        --perPlayer_[player];
        changed_.notify_all();
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits (at most 10 s) until `n` callers are held at once.
    bool waitInside(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inside_ >= n; });
    }
    int inside() {
        std::lock_guard lock(mutex_);
        return inside_;
    }
    int maxInside() {
        std::lock_guard lock(mutex_);
        return maxInside_;
    }
    int maxPerPlayer() {
        std::lock_guard lock(mutex_);
        return maxPerPlayer_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int inside_ = 0;
    int maxInside_ = 0;
    int maxPerPlayer_ = 0;
    std::map<std::string, int> perPlayer_;
};

// A store whose writes wait at the gate before they reach the SQLite store behind it, as
// writes to a database that commits many transactions at once would.
class GatedStore final : public Store {
public:
    GatedStore(Store& inner, Gate* gate) : inner_(inner), gate_(gate) {}
    int schemaVersion() override { return inner_.schemaVersion(); }
    PlayerRecord setName(const std::string& t, const std::string& i,
                         const std::string& name) override {
        hold(i);
        return inner_.setName(t, i, name);
    }
    PlayerRecord setWords(const std::string& t, const std::string& i,
                          const std::string& words) override {
        hold(i);
        return inner_.setWords(t, i, words);
    }
    PlayerRecord postScore(const std::string& t, const std::string& i, std::int64_t v,
                           TimeMs at) override {
        hold(i);
        return inner_.postScore(t, i, v, at);
    }
    PlayerRecord setAll(const std::string& t, const std::string& i, const std::string& n,
                        const std::string& w, std::int64_t v, TimeMs at) override {
        hold(i);
        return inner_.setAll(t, i, n, w, v, at);
    }
    std::optional<PlayerRecord> player(const std::string& t, const std::string& i,
                                       TimeMs now) override {
        return inner_.player(t, i, now);
    }
    void forEachPlayer(TimeMs now, const std::function<void(const PlayerRecord&)>& v) override {
        inner_.forEachPlayer(now, v);
    }

private:
    void hold(const std::string& imei) {
        if (gate_) gate_->pass(imei);
    }
    Store& inner_;
    Gate* gate_;
};

// An index whose updates wait at the gate, and which says it is not in memory, as an index
// on another server would.
class GatedIndex final : public RankIndex {
public:
    GatedIndex(RankIndex& inner, Gate* gate) : inner_(inner), gate_(gate) {}
    void rebuild(Store& store, TimeMs now) override { inner_.rebuild(store, now); }
    void update(const PlayerRecord& p) override {
        if (gate_) gate_->pass(p.imei);
        inner_.update(p);
    }
    Standing standing(Board b, const std::string& t, const std::string& i, TimeMs now) override {
        return inner_.standing(b, t, i, now);
    }
    std::vector<RankedEntry> top(Board b, const std::string& t, std::size_t n,
                                 TimeMs now) override {
        return inner_.top(b, t, n, now);
    }
    std::size_t playerCount(const std::string& t) override { return inner_.playerCount(t); }

private:
    RankIndex& inner_;
    Gate* gate_;
};

enum class Held { store, index };

// The server in this process on one event loop, so that every request lands on the loop of
// the held write.
struct GatedServer {
    GatedServer(Held held, bool indexInMemory, int backendThreads, std::size_t backendQueue)
        : sqlite(dir.file("rank.sqlite3")),
          store(sqlite, held == Held::store ? &gate : nullptr),
          gatedIndex(memory, held == Held::index ? &gate : nullptr),
          service(store, indexInMemory ? static_cast<RankIndex&>(memory) : gatedIndex, clock, {},
                  &metrics) {
        clock.set(1'700'000'000'000);
        HttpSettings http;
        http.host = "127.0.0.1";
        http.port = 0;
        http.workers = 1;
        http.backendThreads = backendThreads;
        http.backendQueue = backendQueue;
        server = std::make_unique<HttpServer>(http, service, log, &metrics);
        thread = std::thread([this] { server->run(false); });
    }
    ~GatedServer() {
        gate.open();
        server->stop();
        thread.join();
    }
    int port() const { return server->port(); }

    ScratchDir dir;
    Gate gate;
    SqliteStore sqlite;
    MemoryRankIndex memory;
    GatedStore store;
    GatedIndex gatedIndex;
    ManualClock clock;
    Metrics metrics;
    RankService service;
    AccessLog log{""};
    std::unique_ptr<HttpServer> server;
    std::thread thread;
};

struct HeldCase {
    const char* name;
    Held held;
    bool indexInMemory;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldWriteTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldWriteTest, AReadIsAnsweredWhileAWriteIsHeld) {
    GatedServer s(GetParam().held, GetParam().indexInMemory, 2, 16);
    HttpConnection writer(s.port());
    ASSERT_TRUE(writer.send(postRequest(formBody(allDataForm("tag", "w1", "Wes", "hi", 40)))));
    ASSERT_TRUE(s.gate.waitInside(1));

    HttpConnection reader(s.port());
    for (const char* action : {"getRankJSON", "getUserRank"}) {
        ASSERT_TRUE(reader.send(postRequest(formBody(listForm(action, "tag", "r1", 10)))));
        std::optional<HttpAnswer> a = reader.receive(5.0);
        ASSERT_TRUE(a) << action << " waited for the held write";
        EXPECT_EQ(a->status, 200) << a->body;
    }
    EXPECT_EQ(s.gate.inside(), 1);

    s.gate.open();
    std::optional<HttpAnswer> w = writer.receive(5.0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status, 200) << w->body;
    ASSERT_TRUE(reader.send(postRequest(formBody(listForm("getRankJSON", "tag", "r1", 10)))));
    std::optional<HttpAnswer> after = reader.receive(5.0);
    ASSERT_TRUE(after);
    EXPECT_EQ(json::parse(after->body)["dataList"][0]["userName"], "Wes");
}

INSTANTIATE_TEST_SUITE_P(Gated, HeldWriteTest,
                         ::testing::Values(HeldCase{"store_memory_index", Held::store, true},
                                           HeldCase{"store_other_index", Held::store, false},
                                           HeldCase{"index_update", Held::index, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BackendPoolTest, WritesOfDifferentPlayersAreInTheStoreTogetherAndOnePlayersNever) {
    // More threads than writes: the first player's later writes wait on their player, not for a
    // thread.
    GatedServer s(Held::store, true, 8, 16);
    std::vector<std::unique_ptr<HttpConnection>> conns;
    // Four players, the first of them writing three times.
    std::vector<std::pair<std::string, std::string>> writes = {
        {"p0", "A"}, {"p1", "B"}, {"p2", "C"}, {"p3", "D"}, {"p0", "E"}, {"p0", "F"}};
    for (const auto& [imei, name] : writes) {
        conns.push_back(std::make_unique<HttpConnection>(s.port()));
        ASSERT_TRUE(conns.back()->send(postRequest(formBody(nameForm("tag", imei, name)))));
    }
    EXPECT_TRUE(s.gate.waitInside(4))
        << "at most " << s.gate.maxInside() << " writes were in the store at once";
    s.gate.open();
    for (auto& c : conns) {
        std::optional<HttpAnswer> a = c->receive(5.0);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200) << a->body;
    }
    EXPECT_EQ(s.gate.maxPerPlayer(), 1);
    // p0's last commit is what the index shows.
    std::optional<PlayerRecord> p0 = s.sqlite.player("tag", "p0", s.clock.now());
    ASSERT_TRUE(p0 && p0->name);
    EXPECT_EQ(s.memory.standing(Board::overall, "tag", "p0", s.clock.now()).name, p0->name);
}

TEST(BackendPoolTest, AFullPoolAnswers503AtOnceAndStoresNothing) {
    GatedServer s(Held::store, true, 1, 1);
    HttpConnection first(s.port());
    ASSERT_TRUE(first.send(postRequest(formBody(scoresForm("tag", "a", 10)))));
    ASSERT_TRUE(s.gate.waitInside(1));
    HttpConnection second(s.port());
    ASSERT_TRUE(second.send(postRequest(formBody(scoresForm("tag", "b", 20)))));
    // The second waits in the queue, which then is full.
    for (int i = 0;
         i < 500 && s.metrics.text().find("rank_pool_queue_depth 1\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(s.metrics.text().find("rank_pool_queue_depth 1\n"), std::string::npos);

    HttpConnection third(s.port());
    ASSERT_TRUE(third.send(postRequest(formBody(scoresForm("tag", "c", 30)))));
    std::optional<HttpAnswer> refused = third.receive(5.0);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(refused->headers["retry-after"], "1");
    EXPECT_TRUE(json::parse(refused->body).contains("error"));
    // Reads from memory need no backend thread.
    ASSERT_TRUE(third.send(postRequest(formBody(listForm("getUserRank", "tag", "c", 10)))));
    std::optional<HttpAnswer> read = third.receive(5.0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);

    s.gate.open();
    for (HttpConnection* c : {&first, &second}) {
        std::optional<HttpAnswer> a = c->receive(5.0);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200) << a->body;
    }
    EXPECT_TRUE(s.sqlite.player("tag", "b", s.clock.now()));
    EXPECT_FALSE(s.sqlite.player("tag", "c", s.clock.now()));
}

TEST(BackendPoolTest, AStopAnswersTheWriteStillHeldThenReturns) {
    GatedServer s(Held::store, true, 2, 4);
    HttpConnection writer(s.port());
    ASSERT_TRUE(writer.send(postRequest(formBody(scoresForm("tag", "w", 7)))));
    ASSERT_TRUE(s.gate.waitInside(1));
    s.server->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.gate.open();
    std::optional<HttpAnswer> a = writer.receive(5.0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200) << a->body;
    EXPECT_EQ(a->headers["connection"], "close");
    EXPECT_TRUE(writer.closedByPeer(5.0));
    EXPECT_TRUE(s.sqlite.player("tag", "w", s.clock.now()));
}

}  // namespace
