// Every call to a backend ends within its settings, whatever the backend does: a database or
// a Redis that takes connections and never answers, a statement stuck behind a lock, a pool
// with every connection in use. Past a deadline the request is answered 503 and nothing is
// stored; while Redis stays silent it is not asked again on every request.
#include "Backends.h"
#include "PostgresInstance.h"
#include "RankTestSupport.h"

#include "server/Metrics.h"
#include "server/PostgresStore.h"
#include "server/RedisRankIndex.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace ranktest;
using rankserver::StoreUnavailable;

namespace {

const rankserver::TimeMs T0 = 1'700'000'000'000;

// A loopback port that takes every connection and never sends a byte.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    int c = ::accept(fd_, nullptr, nullptr);
                    if (c >= 0) {
                        accepted_.push_back(c);
                        ++count_;
                    }
                }
            }
        });
    }
    ~SilentListener() {
        stop_ = true;
        thread_.join();
        for (int c : accepted_) ::close(c);
        ::close(fd_);
    }
    int port() const { return port_; }
    int connections() const { return count_.load(); }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::vector<int> accepted_;
    std::thread thread_;
};

// Runs `call`, which must end (by itself) long before a hang would be reported.
template <class Call>
void endsByItself(Call call) {
    auto done = std::async(std::launch::async, call);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the call never gave up";
    done.get();
}

TEST(BackendDeadlineTest, ADatabaseThatNeverAnswersIsUnavailable) {
    SilentListener silent;
    rankserver::PostgresTimeouts t;
    t.connectS = 2;
    endsByItself([&] {
        std::string uri = "postgresql://rank@127.0.0.1:" + std::to_string(silent.port()) + "/rank";
        EXPECT_THROW(rankserver::PostgresStore(uri, 1, t), StoreUnavailable);
    });
    EXPECT_GE(silent.connections(), 1);
}

// A raw connection to the test's database holding the player's row locked.
class RowLock {
public:
    RowLock(const std::string& uri, const std::string& tag, const std::string& imei)
        : c_(PQconnectdb(uri.c_str())) {
        exec("BEGIN");
        std::string sql = "SELECT id FROM players WHERE app_tag = '" + tag + "' AND imei = '" +
                          imei + "' FOR UPDATE";
        exec(sql.c_str());
    }
    ~RowLock() {
        exec("ROLLBACK");
        PQfinish(c_);
    }
    void exec(const char* sql) {
        PGresult* r = PQexec(c_, sql);
        ExecStatusType st = PQresultStatus(r);
        PQclear(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string("test statement failed: ") + sql);
    }
    // Whether some other session waits for a lock (bounded poll).
    bool someoneWaits() {
        for (int i = 0; i < 500; ++i) {
            PGresult* r = PQexec(c_,
                                 "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = "
                                 "'Lock'");
            bool waits =
                PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) != "0";
            PQclear(r);
            if (waits) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    PGconn* c_;
};

class PostgresDeadlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PostgresInstance::available()) GTEST_SKIP() << "PostgreSQL is not installed";
        uri = sharedPostgres().createDatabase();
    }
    std::string uri;
};

TEST_F(PostgresDeadlineTest, AStatementPastItsTimeOutIsAnswered503AndStoresNothing) {
    rankserver::PostgresTimeouts t;
    t.statementMs = 300;
    rankserver::PostgresStore store(uri, 2, t);
    store.postScore("t", "p", 5, T0);
    rankserver::ManualClock clock;
    rankserver::MemoryRankIndex index;
    rankserver::Metrics metrics;
    rankserver::RankService service(store, index, clock, {}, &metrics);
    service.load();
    auto& timeouts = metrics.counter("rank_backend_timeouts_total", "");
    auto& unavailable = metrics.counter("rank_backend_errors_total", "", {{"kind", "unavailable"}});
    {
        RowLock lock(uri, "t", "p");
        endsByItself([&] {
            rankserver::ServiceReply r = service.handle(formBody(scoresForm("t", "p", 9)));
            EXPECT_EQ(r.status, 503) << r.body;
        });
    }
    EXPECT_EQ(store.player("t", "p", T0)->best->value, 5);
    // The operator sees it as a time-out, and as the store being unavailable.
    EXPECT_EQ(timeouts.value(), 1u);
    EXPECT_EQ(unavailable.value(), 1u);
    // The connection that was cancelled still serves.
    EXPECT_EQ(service.handle(formBody(scoresForm("t", "p", 7))).status, 200);
}

TEST_F(PostgresDeadlineTest, WaitingForAPooledConnectionHasADeadline) {
    rankserver::PostgresTimeouts t;
    t.statementMs = 20000;
    t.poolWaitMs = 200;
    rankserver::PostgresStore store(uri, 1, t);
    store.postScore("t", "p", 5, T0);
    std::future<void> blocked;
    {
        RowLock lock(uri, "t", "p");
        // The pool's only connection waits behind the lock.
        blocked = std::async(std::launch::async, [&] { store.postScore("t", "p", 6, T0 + 1); });
        ASSERT_TRUE(lock.someoneWaits());
        endsByItself([&] {
            try {
                store.postScore("t", "q", 1, T0);
                ADD_FAILURE() << "a connection was found in a full pool";
            } catch (const StoreUnavailable& e) {
                EXPECT_NE(std::string(e.what()).find("came free"), std::string::npos) << e.what();
            }
        });
    }
    blocked.get();
    EXPECT_EQ(store.player("t", "p", T0 + 1)->best->value, 6);
    EXPECT_FALSE(store.player("t", "q", T0));
}

TEST(BackendDeadlineTest, ASilentRedisIsNotAskedOnEveryRequest) {
    SilentListener silent;
    ScratchDir dir;
    rankserver::SqliteStore store(dir.file("rank.sqlite3"));
    rankserver::RedisTimeouts t;
    t.connectMs = 200;
    t.commandMs = 200;
    rankserver::RedisRankIndex index("redis://127.0.0.1:" + std::to_string(silent.port()), store,
                                     nullptr, 4, t);
    rankserver::ManualClock clock;
    rankserver::RankService service(store, index, clock);
    ::testing::internal::CaptureStdout();
    endsByItself([&] {
        service.load();
        for (int i = 0; i < 20; ++i) {
            // The store takes the write; the index cannot be asked, so neither can the place.
            EXPECT_EQ(service.handle(formBody(scoresForm("t", "p" + std::to_string(i), i))).status,
                      503);
            EXPECT_EQ(service.handle(formBody(listForm("getRankJSON", "t", "p", 10))).status, 503);
        }
    });
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_LE(silent.connections(), 3) << "a new connection for each of 40 requests";
    std::size_t lines = 0;
    for (std::size_t at = out.find("Redis is unreachable"); at != std::string::npos;
         at = out.find("Redis is unreachable", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << out;
    EXPECT_EQ(store.player("t", "p19", T0)->best->value, 19);
}

}  // namespace
