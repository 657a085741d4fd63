// The operator's commands, run as an operator runs them (build/rank-server import, export,
// remove-player): the players' file read and written exactly, a damaged file refused whole, a
// player removed from the store and from the answers of every running server.
#include "Backends.h"
#include "RankTestSupport.h"

#include "server/PlayerFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <thread>

using nlohmann::json;
using namespace ranktest;
using rankserver::PlayerFile;
using rankserver::PlayerRecord;
using rankserver::ScoreRecord;

namespace {

// A status of -1 stands both for a command that could not be started and for one that did not end
// by exiting, so a check against 0 or 1 fails on either.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Inside single quotes the shell takes every character literally except the quote itself. That one
// is written by closing the string, adding an escaped quote and opening it again, so a'b becomes
// 'a'\''b'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q.push_back(c);
        }
    }
    return q + "'";
}

// build/rank-server with `args`, standard output and error together (or standard output
// alone, for what the command writes there).
ToolRun tool(const std::vector<std::string>& args, bool withErrors = true) {
    std::string command = quoted(PLIMZO_RANK_SERVER);
    for (const std::string& a : args) command += " " + quoted(a);
    command += withErrors ? " 2>&1" : " 2>/dev/null";
    ToolRun run;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
    // The output is read to its end before this wait, so the command cannot hang on a full pipe
    // while the test waits for it to exit.
    int status = ::pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The first list is taken by value, so the caller's own is left alone. The command and its
// operands come first and the backend's options follow them.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void writeFile(const std::string& path, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is on file
    // before a command is started to read it.
    std::ofstream(path, std::ios::binary) << text;
}

// What the file says of each player, keyed by tag and imei (sequence numbers aside).
std::map<std::pair<std::string, std::string>, PlayerRecord> playersOf(const std::string& text) {
    std::map<std::pair<std::string, std::string>, PlayerRecord> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        // On a last line without a newline, lf is npos and the length is far too large, but substr
        // cuts it at the end of the text, so that line is still read.
        std::string line = text.substr(start, lf - start);
        start = lf == std::string::npos ? text.size() : lf + 1;
        // Blank and comment lines give no record and are passed over, while a damaged line throws
        // and so fails the calling test. A key met twice keeps its last record.
        std::optional<PlayerRecord> p = PlayerFile::parse(line, {});
        if (p) out[{p->appTag, p->imei}] = *p;
    }
    return out;
}

TEST(PlayerFileTest, LinesAreReadAsWrittenAndDamagedOnesRefusedWithTheirReason) {
    PlayerRecord p;
    p.appTag = "#tag";
    p.imei = "86\\01";
    p.name = "名前";
    // Tab, newline, backslash and carriage return would each break up a field or a line if written
    // as they are, so the round trip below depends on their being escaped.
    p.words = "a\tb\nc\\d\re#";
    p.best = ScoreRecord{90, 1'700'000'000'000, 0};
    // This sits right at the limits the parser sets: values never rise, times do, and 80 comes
    // twice where a third would be refused.
    p.recent = {{80, 1'700'000'000'500, 0}, {80, 1'700'000'000'900, 0}, {3, 1'700'000'001'000, 0}};
    std::string line = PlayerFile::line(p);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.rfind("\\#tag\t", 0), 0u) << "a tag starting with # would read as a comment";
    EXPECT_EQ(PlayerFile::parse(line, {}), p);
    PlayerRecord bare;
    bare.appTag = "t";
    bare.imei = "i";
    // \N stands for an absent name, absent words and an absent best score. Having no recent scores
    // is an empty sixth field instead, which is why the line ends in a tab.
    EXPECT_EQ(PlayerFile::line(bare), "t\ti\t\\N\t\\N\t\\N\t");
    EXPECT_EQ(PlayerFile::parse(PlayerFile::line(bare), {}), bare);
    bare.words = "";
    EXPECT_EQ(PlayerFile::parse(PlayerFile::line(bare), {}), bare) << "empty words are not none";

    EXPECT_FALSE(PlayerFile::parse("", {}));
    EXPECT_FALSE(PlayerFile::parse("# a comment", {}));
    struct Case {
        std::string line;
        const char* reason;
    };
    // Each reason is only a part of the message, looked for in what() below. Several values lie
    // just outside a range or an encoding: 2147483648 is one more than a signed 32-bit integer
    // holds, and the byte ff never occurs in UTF-8.
    const Case bad[] = {
        {"t\ti\tn\tw\t5@1", "fields, not 6"},
        {"t\ti\tn\tw\t5@1\t\textra", "fields, not 6"},
        {"\\N\ti\tn\tw\t5@1\t", "cannot be absent"},
        {"\ti\tn\tw\t5@1\t", "the tag is empty"},
        {"t\t" + std::string(65, 'i') + "\tn\tw\t5@1\t", "the imei"},
        {"t\ti\t\tw\t5@1\t", "the name is empty"},
        {"t\ti\tnine char\tw\t5@1\t", "the name"},
        {"t\ti\ta\\tb\tw\t5@1\t", "the name"},
        {"t\ti\tn\t\xff\t5@1\t", "the words"},
        {"t\ti\tn\tw\\q\t5@1\t", "unknown escape"},
        {"t\ti\tn\tw\\\t5@1\t", "ends in a backslash"},
        {"t\ti\tn\tw\t5\t", "VALUE@MS"},
        {"t\ti\tn\tw\t-5@1\t", "the best score"},
        {"t\ti\tn\tw\t2147483648@1\t", "the best score"},
        {"t\ti\tn\tw\t5@99999999999999\t", "the best score"},
        {"t\ti\tn\tw\t5@1\t6@2", "beats the best"},
        {"t\ti\tn\tw\t\\N\t1@2", "beats the best"},
        {"t\ti\tn\tw\t5@1\t3@2 4@3", "never rise"},
        {"t\ti\tn\tw\t5@1\t3@5 2@3", "oldest first"},
        {"t\ti\tn\tw\t5@1\t3@2 3@3 3@4", "more than two"},
        {"t\ti\tn\tw\t5@1\t3@2 ", "end in a space"},
        {"t\ti\tn\tw\t5@1\t" + std::string(70000, '1'), "longer than"},
    };
    for (const Case& c : bad) {
        try {
            PlayerFile::parse(c.line, {});
            // This does not end the loop, so one line wrongly taken does not hide the results of
            // those after it.
            ADD_FAILURE() << "taken: " << c.line.substr(0, 80);
        } catch (const PlayerFile::BadLine& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.line.substr(0, 80) << ": " << e.what();
        }
    }
}

// Players of every shape: names and words with escapes, none, old bests, recent scores.
std::string generatedFile(int players, rankserver::TimeMs now) {
    // The seed is fixed, so the same scores and ages come out on every run; only the times move,
    // along with now.
    std::mt19937 rng(25);
    // These are two lines that hold no player. The damaged-file test counts on them for its line
    // number.
    std::string text = "# generated\n\n";
    const rankserver::TimeMs day = 24 * 3600 * 1000;
    for (int i = 0; i < players; ++i) {
        PlayerRecord p;
        p.appTag = i % 3 ? "tag" : "#other";
        // The number makes each imei unique, so the file holds exactly as many players as were
        // asked for, whichever tag each one falls under.
        p.imei = "86" + std::to_string(i);
        if (i % 5) p.name = "n" + std::to_string(i % 1000) + (i % 7 ? "" : "名");
        // Words come in three kinds: none when i divides by 4, empty for the other even numbers,
        // and text with a tab and a backslash for the odd ones.
        if (i % 4) p.words = i % 2 ? "tab\there\\" : "";
        if (i % 9) {
            std::int64_t best = static_cast<std::int64_t>(rng() % 5000);
            p.best =
                ScoreRecord{best, now - static_cast<rankserver::TimeMs>(rng() % (30 * day)), 0};
            // Recent scores are given only to bests under six days old, which leaves a day to
            // spare before they could fall out of the seven-day window during the test.
            if (i % 2 && p.best->at > now - 6 * day) {
                std::int64_t v = best;
                rankserver::TimeMs at = p.best->at;
                // Halving keeps to the parser's rules, since values fall as times rise and the
                // first equals the best. A best of 4000 gives 4000, 2000 and 1000, one second
                // apart; a best of 1 gives a single score and a best of 0 gives none.
                for (int k = 0; k < 3 && v > 0; ++k) {
                    p.recent.push_back({v, at, 0});
                    v = v / 2;
                    at += 1000;
                }
            }
        }
        text += PlayerFile::line(p) + "\n";
    }
    return text;
}

// The parameter is the name of a backend, and every test gets a folder and a backend of its own,
// so no players are carried from one test to the next.
class OperatorToolsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip here also keeps the test body from running, so the bodies can use place without
        // checking it for null.
        if (!Backend::available(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
        place = std::make_unique<Backend>(GetParam(), dir.path());
    }
    // Declared before place, so it is destroyed after it: the backend is gone before its folder
    // is.
    ScratchDir dir;
    std::unique_ptr<Backend> place;
};

TEST_P(OperatorToolsTest, ImportThenExportGivesTheSamePlayers) {
    const rankserver::TimeMs now = rankserver::SystemClock().now();
    std::string in = generatedFile(3000, now);
    writeFile(dir.file("in.tsv"), in);
    ToolRun imported = tool(with({"import", dir.file("in.tsv")}, place->serverOptions()));
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("3000 players"), std::string::npos) << imported.output;
    ToolRun exported = tool(with({"export", dir.file("out.tsv")}, place->serverOptions()));
    ASSERT_EQ(exported.status, 0) << exported.output;
    // Both files are compared as parsed records under their keys, so the order in which the export
    // writes its lines does not matter.
    auto want = playersOf(in);
    auto got = playersOf(readFile(dir.file("out.tsv")));
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [key, p] : want) {
        auto it = got.find(key);
        ASSERT_NE(it, got.end()) << key.first << " " << key.second;
        EXPECT_EQ(it->second, p) << PlayerFile::line(p) << " came back as\n"
                                 << PlayerFile::line(it->second);
    }
    // The store ranks the imported players: the first of the board is the best score.
    auto store = place->openStore();
    auto index = place->openIndex(*store);
    index->rebuild(*store, now);
    std::int64_t best = -1;
    // Boards are asked for by tag, so the expected best leaves out the players under #other.
    // Starting from -1 lets even a best of 0 count.
    for (const auto& [key, p] : want) {
        if (key.first == "tag" && p.best) best = std::max(best, p.best->value);
    }
    auto top = index->top(rankserver::Board::overall, "tag", 1, now);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].value, best);
    // Imported again, a player is replaced, not doubled; a later score still comes after.
    ASSERT_EQ(tool(with({"import", dir.file("out.tsv")}, place->serverOptions())).status, 0);
    // Player 861 is the one generated for i = 1, already under this tag, so the post adds nobody.
    // 4999 is the highest score the generator can give.
    store->postScore("tag", "861", 4999, now);
    EXPECT_EQ(index->playerCount("tag") + index->playerCount("#other"), 3000u);
    // The dash sends the export to standard output. Standard error is dropped here, because a
    // message mixed into the text would be parsed as a player's line.
    auto again = playersOf(tool(with({"export", "-"}, place->serverOptions()), false).output);
    EXPECT_EQ(again.size(), 3000u);
}

TEST_P(OperatorToolsTest, ADamagedFileIsRefusedWholeWithItsLine) {
    const rankserver::TimeMs now = rankserver::SystemClock().now();
    std::string good = generatedFile(50, now);
    writeFile(dir.file("bad.tsv"), good + "t\ti\tn\tw\t5@1\t6@2\n" + good);
    ToolRun run = tool(with({"import", dir.file("bad.tsv")}, place->serverOptions()));
    EXPECT_EQ(run.status, 1);
    // Two comment lines, a blank one and 50 players before it.
    EXPECT_NE(run.output.find("bad.tsv:53: a recent score beats the best score; nothing was"),
              std::string::npos)
        << run.output;
    auto store = place->openStore();
    std::size_t players = 0;
    store->forEachPlayer(now, [&](const PlayerRecord&) { ++players; });
    EXPECT_EQ(players, 0u);
    ToolRun missing = tool(with({"import", dir.file("none.tsv")}, place->serverOptions()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos) << missing.output;
}

// The backend's name becomes the end of each test's name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, OperatorToolsTest,
                         ::testing::Values("sqlite_memory", "postgres_memory"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// Two servers on one PostgreSQL store and one Redis index: a player removed by the command is
// gone from the store and from both servers' lists and places at once.
TEST(RemovePlayerTest, ARemovedPlayerLeavesEveryRunningServer) {
    if (!Backend::available("postgres_redis")) GTEST_SKIP() << "PostgreSQL or Redis missing";
    ScratchDir dir;
    Backend place("postgres_redis", dir.path());
    // Both servers are declared after the backend and the folder, so they are destroyed first,
    // while what they use is still there.
    ServerProcess a(dir.path(), place.serverOptions());
    ServerProcess b(dir.path(), place.serverOptions());
    // A failed request gives an empty object rather than a parse error, so the checks that follow
    // fail with their own messages. ASSERT cannot be used in a lambda that returns a value.
    auto ask = [](int port, const Fields& f) {
        HttpAnswer r = post(port, formBody(f));
        EXPECT_EQ(r.status, 200) << r.body;
        return r.status == 200 ? json::parse(r.body) : json::object();
    };
    // The scores go in through different servers, yet each server must list all three players,
    // which shows that both answer from the same index.
    ask(a.port(), allDataForm("t", "cheat", "cheater", "w", 999999));
    ask(b.port(), scoresForm("t", "honest", 50));
    ask(a.port(), scoresForm("t", "other", 40));
    for (int port : {a.port(), b.port()}) {
        EXPECT_EQ(ask(port, listForm("getRankJSON", "t", "cheat", 10))["dataList"].size(), 3u);
    }
    ToolRun run = tool(with({"remove-player", "t", "cheat"}, place.serverOptions()));
    ASSERT_EQ(run.status, 0) << run.output;
    for (int port : {a.port(), b.port()}) {
        for (const char* action : {"getRankJSON", "getSevenDaysRankJSON"}) {
            json j = ask(port, listForm(action, "t", "cheat", 10));
            ASSERT_EQ(j["dataList"].size(), 2u) << action << " on " << port;
            EXPECT_EQ(j["dataList"][0]["value"], 50);
            // 0名 is the place given to a player who has none. With the cheater gone, 50 leads the
            // list and honest moves up from second to first.
            EXPECT_EQ(j["nowUserRank"], "0名");
            EXPECT_FALSE(j.contains("nowUserName"));
        }
        EXPECT_EQ(ask(port, listForm("getUserRank", "t", "honest", 1))["nowUserRank"], "1名");
    }
    EXPECT_FALSE(place.openStore()->player("t", "cheat", rankserver::SystemClock().now()));
    // Gone is gone: a second removal says so; the player may come back as a new one.
    ToolRun again = tool(with({"remove-player", "t", "cheat"}, place.serverOptions()));
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("no player cheat in t"), std::string::npos) << again.output;
    // The score is posted to one server and the place asked of the other. A score of 1 comes
    // behind 50 and 40, hence third, with nothing left of the old 999999.
    ask(b.port(), scoresForm("t", "cheat", 1));
    EXPECT_EQ(ask(a.port(), listForm("getRankJSON", "t", "cheat", 10))["nowUserRank"], "3名");
}

// Servers with an index of their own (one on a SQLite file, two on one PostgreSQL database)
// follow the removal noted in the store, within a few of their one-second looks.
TEST(RemovePlayerTest, ServersWithTheirOwnIndexFollowARemoval) {
    for (const char* backend : {"sqlite_memory", "postgres_memory"}) {
        SCOPED_TRACE(backend);
        // Only the missing backend is passed over; the loop still goes on to the other one.
        if (!Backend::available(backend)) continue;
        ScratchDir dir;
        Backend place(backend, dir.path());
        {
            // The inner block closes this store before any server starts, so the servers find both
            // players already there.
            auto store = place.openStore();
            store->postScore("t", "cheat", 900, rankserver::SystemClock().now());
            store->postScore("t", "honest", 50, rankserver::SystemClock().now());
        }
        std::vector<std::unique_ptr<ServerProcess>> servers;
        servers.push_back(std::make_unique<ServerProcess>(dir.path(), place.serverOptions()));
        if (place.postgres()) {
            servers.push_back(std::make_unique<ServerProcess>(dir.path(), place.serverOptions()));
        }
        auto rankOfCheat = [](int port) {
            HttpAnswer a = post(port, formBody(listForm("getRankJSON", "t", "cheat", 10)));
            return a.status == 200 ? json::parse(a.body) : json::object();
        };
        // This shows that each server has the player in its index before the removal, so a later
        // 0名 can only come from following it.
        for (auto& s : servers) EXPECT_EQ(rankOfCheat(s->port())["nowUserRank"], "1名");
        ToolRun run = tool(with({"remove-player", "t", "cheat"}, place.serverOptions()));
        ASSERT_EQ(run.status, 0) << run.output;
        for (auto& s : servers) {
            json j = rankOfCheat(s->port());
            // Up to 100 looks 50 ms apart give each server about five seconds. A failed answer has
            // no nowUserRank, falls back to the empty string and is simply asked again.
            for (int i = 0; i < 100 && j.value("nowUserRank", "") != "0名"; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                j = rankOfCheat(s->port());
            }
            EXPECT_EQ(j["nowUserRank"], "0名") << "server on " << s->port();
            ASSERT_EQ(j["dataList"].size(), 1u);
            EXPECT_EQ(j["dataList"][0]["value"], 50);
        }
    }
}

// Player p39 has the highest score, so after its removal the top must be 38. The last score is
// posted at now + 39, so a look at seven days and 100 ms after now finds them all expired.
TEST(RemovePlayerTest, TheMemoryIndexForgetsARemovedPlayer) {
    ScratchDir dir;
    rankserver::SqliteStore store(dir.file("rank.sqlite3"));
    const rankserver::TimeMs now = 1'700'000'000'000;
    for (int i = 0; i < 40; ++i) store.postScore("t", "p" + std::to_string(i), i, now + i);
    rankserver::MemoryRankIndex index;
    index.rebuild(store, now + 100);
    ASSERT_TRUE(store.removePlayer("t", "p39"));
    EXPECT_FALSE(store.removePlayer("t", "p39"));
    // Store and index are separate objects here, so the index has to be told of the removal
    // itself.
    index.remove("t", "p39");
    EXPECT_EQ(index.playerCount("t"), 39u);
    EXPECT_EQ(index.top(rankserver::Board::overall, "t", 1, now + 100)[0].value, 38);
    EXPECT_FALSE(index.standing(rankserver::Board::sevenDay, "t", "p39", now + 100).rank);
    // The seven-day window still moves on for the others (the expiry heap held the removed one).
    EXPECT_TRUE(
        index.top(rankserver::Board::sevenDay, "t", 50, now + rankserver::SEVEN_DAYS_MS + 100)
            .empty());
    EXPECT_FALSE(store.player("t", "p39", now));
}

}  // namespace
