// Faults and load against the server binary on loopback: kill -9 in the middle of a stream of
// writes, round after round, loses no acknowledged write and leaves a sound file; 200 clients
// at once get no errors and lose nothing.
#include "RankTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

using nlohmann::json;
using namespace ranktest;

namespace {

// A write the server answered with 200.
struct Acked {
    std::string imei;
    // Tells which of the two values below was sent and is to be checked; the writer fills in both.
    bool isName;
    std::int64_t score;
    std::string name;
};

// A failed ASSERT leaves only this function, so a caller that must stop has to look at
// HasFailure() itself. Exact equality is right because each player in the crash test is written
// once.
void expectStored(rankserver::SqliteStore& store, const Acked& a, const std::string& context) {
    std::optional<rankserver::PlayerRecord> p = store.player("crash", a.imei, 0);
    ASSERT_TRUE(p) << context << ": " << a.imei << " lost";
    if (a.isName) {
        EXPECT_EQ(p->name, a.name) << context << ": " << a.imei;
    } else {
        ASSERT_TRUE(p->best) << context << ": " << a.imei;
        EXPECT_EQ(p->best->value, a.score) << context << ": " << a.imei;
    }
}

TEST(FaultTest, KillNineDuringWritesLosesNoAcknowledgedWrite) {
    ScratchDir dir;
    const std::string file = dir.file("rank.sqlite3");
    // The fixed seed repeats the same sequence of delays in every run, though not the same thread
    // timing.
    std::mt19937 rng(913);
    const int rounds = 200;
    std::vector<Acked> everything;
    int killedWithWritesInFlight = 0;
    for (int r = 0; r < rounds; ++r) {
        // Filled by the writer thread without a lock; the main thread reads it only after join().
        std::vector<Acked> acked;
        std::atomic<bool> inFlight{false};
        // Also set when the writer gives up, so the wait for it does not last its full 10000 steps
        // after an early failure.
        std::atomic<bool> firstAcked{false};
        {
            ServerProcess server(dir.path());
            std::thread writer([&, port = server.port()] {
                try {
                    HttpConnection c(port);
                    for (int k = 0;; ++k) {
                        // Round and counter make every player unique. Each third write is a name,
                        // the others are scores equal to k: in round 7, "r7-4" gets score 4 and
                        // "r7-5" gets name "n5".
                        Acked a{"r" + std::to_string(r) + "-" + std::to_string(k), k % 3 == 2, k,
                                "n" + std::to_string(k)};
                        Fields f = a.isName ? nameForm("crash", a.imei, a.name)
                                            : scoresForm("crash", a.imei, a.score);
                        inFlight = true;
                        if (!c.send(postRequest(formBody(f)))) return;
                        std::optional<HttpAnswer> answer = c.receive();
                        // A write without an answer may or may not have been stored, so it is not
                        // recorded and nothing is expected of it.
                        if (!answer) return;
                        inFlight = false;
                        if (answer->status != 200) return;
                        acked.push_back(a);
                        firstAcked = true;
                    }
                } catch (const std::exception&) {
                }
                firstAcked = true;
            });
            // Kill at a random moment of the stream, once it flows (however slow the build).
            for (int i = 0; i < 10000 && !firstAcked; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Waits a further 0 to 14999 microseconds, so the kill falls at varying points of a
            // write.
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 15000));
            if (inFlight) ++killedWithWritesInFlight;
            // The kill must come before join(): the writer loops without end and leaves only when
            // its connection fails or an answer is not 200.
            server.kill9();
            writer.join();
        }
        // Opened once the server is dead, so this checks what the killed process left on disk.
        rankserver::SqliteStore store(file);
        ASSERT_EQ(store.integrityCheck(), "ok") << "round " << r;
        for (const Acked& a : acked) expectStored(store, a, "round " + std::to_string(r));
        // Stops after the first bad round, as later rounds write to the same file and would only
        // repeat the failure.
        if (HasFailure()) return;
        everything.insert(everything.end(), acked.begin(), acked.end());
    }
    // The kills met writes: most rounds had one on its way.
    EXPECT_GT(killedWithWritesInFlight, rounds / 2);
    EXPECT_GT(everything.size(), static_cast<std::size_t>(rounds));
    // A last restart still has every write of every round.
    rankserver::SqliteStore store(file);
    for (const Acked& a : everything) expectStored(store, a, "at the end");
    // And the restarted server ranks them: every scored player of the last rounds has a place.
    ServerProcess server(dir.path());
    int checked = 0;
    // Goes from the newest write backwards and skips names, since a player with only a name has no
    // score to rank. The count after the loop makes sure 20 players were really looked at.
    for (auto it = everything.rbegin(); it != everything.rend() && checked < 20; ++it) {
        if (it->isName) continue;
        ++checked;
        json j = json::parse(
            post(server.port(), formBody(listForm("getUserRank", "crash", it->imei, 1))).body);
        EXPECT_NE(j["nowUserRank"], "0名") << it->imei;
    }
    EXPECT_EQ(checked, 20);
}

TEST(FaultTest, TwoHundredClientsAtOnceGetNoErrorsAndLoseNothing) {
    ScratchDir dir;
    const int clients = 200;
    const int requestsEach = 25;
    // -1 and the empty name mean that nothing was acknowledged. Client i touches only element i,
    // so the threads need no lock, and the main thread reads after joining them.
    std::vector<std::int64_t> bestAcked(clients, -1);
    std::vector<std::string> nameAcked(clients);
    std::atomic<int> errors{0};
    std::atomic<int> answered{0};
    {
        ServerProcess server(dir.path(), {"--workers", "4"});
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i, port = server.port()] {
                try {
                    // Seeded with the client's number, so each client sends the same mix of
                    // requests in every run.
                    std::mt19937 rng(static_cast<unsigned>(i));
                    HttpConnection c(port);
                    std::string imei = "load" + std::to_string(i);
                    for (int k = 0; k < requestsEach; ++k) {
                        int kind = static_cast<int>(rng() % 10);
                        Fields f;
                        std::int64_t score = static_cast<std::int64_t>(rng() % 1000);
                        std::string name = "c" + std::to_string(i) + "-" + std::to_string(k % 10);
                        // Of the ten kinds, 0 to 2 send a score, 3 a name, 4 to 6 ask for the full
                        // list, 7 and 8 for the seven-day list and 9 for the player's own rank.
                        if (kind < 3) {
                            f = scoresForm("load", imei, score);
                        } else if (kind < 4) {
                            f = nameForm("load", imei, name);
                        } else if (kind < 7) {
                            f = listForm("getRankJSON", "load", imei, 50);
                        } else if (kind < 9) {
                            f = listForm("getSevenDaysRankJSON", "load", imei, 10);
                        } else {
                            f = listForm("getUserRank", "load", imei, 10);
                        }
                        if (!c.send(postRequest(formBody(f)))) {
                            ++errors;
                            return;
                        }
                        std::optional<HttpAnswer> a = c.receive(30.0);
                        // Parsing with exceptions off turns a broken body into a value that is not
                        // an object, so it is counted as an error here.
                        if (!a || a->status != 200 ||
                            !json::parse(a->body, nullptr, false).is_object()) {
                            ++errors;
                            return;
                        }
                        ++answered;
                        // The store keeps a player's best score but the latest name: after scores
                        // 300, 650 and 120 the value expected is 650.
                        if (kind < 3) bestAcked[i] = std::max(bestAcked[i], score);
                        if (kind == 3) nameAcked[i] = name;
                    }
                } catch (const std::exception&) {
                    ++errors;
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(server.terminate(), 0);
    }
    EXPECT_EQ(errors.load(), 0);
    EXPECT_EQ(answered.load(), clients * requestsEach);
    rankserver::SqliteStore store(dir.file("rank.sqlite3"));
    EXPECT_EQ(store.integrityCheck(), "ok");
    for (int i = 0; i < clients; ++i) {
        std::optional<rankserver::PlayerRecord> p =
            store.player("load", "load" + std::to_string(i), 0);
        // A client whose draws held no score and no name may have no record at all.
        if (bestAcked[i] < 0 && nameAcked[i].empty()) continue;
        ASSERT_TRUE(p) << i;
        if (bestAcked[i] >= 0) {
            EXPECT_EQ(p->best->value, bestAcked[i]) << i;
        }
        if (!nameAcked[i].empty()) {
            EXPECT_EQ(p->name, nameAcked[i]) << i;
        }
    }
}

// The processor time the process has used, in clock ticks.
long cpuTicks(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself hold spaces or a ')', so the split
    // starts after the last one. Skipping ") " makes the first word read field 3, which is why the
    // loop counts from 3.
    std::istringstream in(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

TEST(FaultTest, OutOfDescriptorsTheServerWaitsAndRecovers) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer runtime opens files of its own to check a call and aborts without them.
    GTEST_SKIP() << "not under the sanitizers: their runtime needs free descriptors itself";
#endif
    ScratchDir dir;
    // The limit of 40 must stay below the 60 connections opened next, or no surplus would be left
    // waiting.
    ServerProcess server(dir.path(), {"--workers", "1"}, 40);
    // More connections than descriptors: the surplus waits in the backlog.
    std::vector<std::unique_ptr<HttpConnection>> flood;
    for (int i = 0; i < 60; ++i) flood.push_back(std::make_unique<HttpConnection>(server.port()));
    long before = cpuTicks(server.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // A server that retried accepting at once would have spun on a processor all that while.
    EXPECT_LT(cpuTicks(server.pid()) - before, 20) << "ticks of 1/" << sysconf(_SC_CLK_TCK) << " s";
    // Closing the flood gives the descriptors back, after which a new connection must be served
    // again.
    flood.clear();
    EXPECT_EQ(post(server.port(), formBody(listForm("getUserRank", "t", "i", 1))).status, 200);
    EXPECT_TRUE(server.running());
}

}  // namespace
