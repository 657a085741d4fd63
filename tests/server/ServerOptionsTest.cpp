// The rank server's options: a PostgreSQL address is taken as given unless it carries a
// password, which would be readable by every user of the machine in its command line; the
// backend deadlines and the list cache's bound are read in their units; the backend threads
// follow the store unless given.
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerOptionsTest, APasswordInThePostgresAddressIsRefused) {
    struct Case {
        const char* store;
        bool accepted;
    };
    const Case cases[] = {
        {"postgres://rank@127.0.0.1:5432/rank", true},
        {"postgresql://127.0.0.1/rank", true},
        {"postgres://rank@db.example/rank?sslmode=require", true},
        {"postgres://rank@[::1]:5432/rank", true},
        {"sqlite:/tmp/a:b@c.sqlite3", true},
        {"postgres://rank:secret@127.0.0.1:5432/rank", false},
        {"postgresql://rank:@127.0.0.1/rank", false},
        {"postgres://127.0.0.1/rank?password=secret", false},
        {"postgres://127.0.0.1/rank?sslmode=disable&PASSWORD=secret", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = rankserver::ServerOptions::parse({"--store", c.store}, error);
        EXPECT_EQ(o.has_value(), c.accepted) << c.store << ": " << error;
        if (o) {
            EXPECT_EQ(o->store, c.store);
        }
        if (!c.accepted) {
            EXPECT_NE(error.find("PGPASSWORD"), std::string::npos) << error;
            EXPECT_EQ(error.find("secret"), std::string::npos) << "the error repeats the password";
        }
    }
}

TEST(ServerOptionsTest, BackendDeadlinesAndTheListCacheAreSettings) {
    std::string error;
    auto o = rankserver::ServerOptions::parse(
        {"--pg-connect-timeout", "2.5", "--pg-statement-timeout", "0.25", "--pg-pool-wait", "1",
         "--redis-connect-timeout", "0.1", "--redis-timeout", "3", "--list-cache-mb", "8"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->postgresTimeouts.connectS, 3) << "libpq counts whole seconds: rounded up";
    EXPECT_EQ(o->postgresTimeouts.statementMs, 250);
    EXPECT_EQ(o->postgresTimeouts.poolWaitMs, 1000);
    EXPECT_EQ(o->redisTimeouts.connectMs, 100);
    EXPECT_EQ(o->redisTimeouts.commandMs, 3000);
    EXPECT_EQ(o->limits.listCacheBytes, 8u << 20);
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--pg-statement-timeout", "0"},
                                               {"--pg-pool-wait", "-1"},
                                               {"--redis-timeout", "soon"},
                                               {"--redis-connect-timeout", "4000"},
                                               {"--list-cache-mb", "-1"},
                                               {"--list-cache-mb", "65537"}}) {
        EXPECT_FALSE(rankserver::ServerOptions::parse(bad, error)) << bad[0] << " " << bad[1];
        EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
    }
}

TEST(ServerOptionsTest, BackendThreadsFollowTheStoreUnlessGiven) {
    struct Case {
        std::vector<std::string> args;
        int threads;
    };
    const Case cases[] = {
        {{"--workers", "2"}, 8},
        {{"--workers", "2", "--pool", "3"}, 8},
        {{"--workers", "2", "--store", "postgres://127.0.0.1/rank"}, 2},
        {{"--workers", "2", "--store", "postgres://127.0.0.1/rank", "--pool", "6"}, 6},
        {{"--workers", "2", "--backend-threads", "5"}, 5},
        {{"--backend-threads", "5", "--store", "postgres://127.0.0.1/rank", "--pool", "6"}, 5},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = rankserver::ServerOptions::parse(c.args, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->http.backendThreads, c.threads) << c.args.size() << " arguments";
    }
    for (const char* bad : {"--backend-threads", "--max-connections", "--max-per-address"}) {
        std::string error;
        EXPECT_FALSE(rankserver::ServerOptions::parse({bad, "0"}, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// The stream index follows changes whose store of record is PostgreSQL: any other store is
// refused at the command line rather than at the first write.
TEST(ServerOptionsTest, TheStreamIndexNeedsAPostgresStore) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
    };
    const Case cases[] = {
        {{"--rank", "stream+redis://127.0.0.1:6379", "--store", "postgres://h/db"}, true},
        {{"--store", "postgresql://h/db", "--rank", "stream+redis://r", "--stream-length", "5000"},
         true},
        {{"--rank", "stream+redis://127.0.0.1:6379"}, false},
        {{"--rank", "stream+redis://r", "--store", "sqlite:/tmp/x.sqlite3"}, false},
        {{"--rank", "stream+http://r", "--store", "postgres://h/db"}, false},
        {{"--rank", "stream+redis://r", "--store", "postgres://h/db", "--stream-length", "10"},
         false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = rankserver::ServerOptions::parse(c.args, error);
        EXPECT_EQ(o.has_value(), c.accepted) << c.args[1] << " " << c.args[3] << ": " << error;
        if (o) {
            EXPECT_TRUE(o->streamRank());
        }
    }
}

}  // namespace
