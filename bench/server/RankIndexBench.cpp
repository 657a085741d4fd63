// The in-memory rank index at one million players: a player's own place against a top-10
// list (both boards filled), asked again while the board stays and first after a write, and
// the memory the index takes per million players.
#include "server/MemoryRankIndex.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

long rssKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

std::string imeiOf(int i) {
    std::string digits = std::to_string(i);
    return "8620190" + std::string(10 - digits.size(), '0') + digits;
}

}  // namespace

int main() {
    using namespace rankserver;
    using clock = std::chrono::steady_clock;
    const int players = 1'000'000;
    const TimeMs now = 1'700'000'000'000;
    std::mt19937 rng(7);

    long before = rssKiB();
    MemoryRankIndex index;
    {
        PlayerRecord p;
        p.appTag = "bench";
        for (int i = 0; i < players; ++i) {
            p.imei = imeiOf(i);
            p.name = "Player" + std::to_string(i % 100);
            p.words = "";
            ScoreRecord s{static_cast<std::int64_t>(rng() % 100000),
                          now - static_cast<TimeMs>(rng() % (6 * 24 * 3600 * 1000LL)), i + 1};
            p.best = s;
            p.recent = {s};
            index.update(p);
        }
    }
    long after = rssKiB();

    // The same random players for every pass; the clock stays put so no expiry interferes.
    std::vector<std::string> asked;
    for (int i = 0; i < 4096; ++i) asked.push_back(imeiOf(static_cast<int>(rng() % players)));
    // Five runs of alternating passes, the median of each run's passes and then the median of
    // the runs: other work on the machine touches both figures alike.
    const int perPass = 50'000;
    const int passes = 5;
    const int runs = 5;
    std::uint64_t sink = 0;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> ownRuns, topRuns, ratioRuns, freshRuns;
    PlayerRecord writer;
    writer.appTag = "bench";
    writer.imei = imeiOf(players);
    for (int run = 0; run < runs; ++run) {
        std::vector<double> own, top, fresh;
        for (int pass = 0; pass < passes; ++pass) {
            // A write first: every place kept from before is stale, so the first asks of this
            // pass search the board, as after any write.
            ScoreRecord s{static_cast<std::int64_t>(rng() % 100000), now,
                          players + run * passes + pass + 1};
            writer.best = s;
            writer.recent = {s};
            index.update(writer);
            auto t0 = clock::now();
            for (int i = 0; i < 4096; ++i) {
                Standing st = index.standing(Board::overall, "bench", asked[i], now);
                sink += st.rank.value_or(0);
            }
            auto t1 = clock::now();
            for (int i = 0; i < perPass; ++i) {
                Standing st = index.standing(Board::overall, "bench", asked[i & 4095], now);
                sink += st.rank.value_or(0);
            }
            auto t2 = clock::now();
            for (int i = 0; i < perPass; ++i) {
                sink += index.top(Board::overall, "bench", 10, now).size();
            }
            auto t3 = clock::now();
            fresh.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / 4096);
            own.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / perPass);
            top.push_back(std::chrono::duration<double, std::nano>(t3 - t2).count() / perPass);
        }
        ownRuns.push_back(median(own));
        topRuns.push_back(median(top));
        freshRuns.push_back(median(fresh));
        ratioRuns.push_back(median(own) / median(top));
    }
    double topNs = median(topRuns);
    std::printf("rank.own_rank_ns.n1000000: %.0f ns\n", median(ownRuns));
    std::printf("rank.top10_ns.n1000000: %.0f ns\n", topNs);
    std::printf("rank.own_rank_vs_top10.n1000000: %.2f ratio\n", median(ratioRuns));
    // The first ask of each player after a write: the board searched.
    std::printf("rank.own_rank_after_write_ns.n1000000: %.0f ns\n", median(freshRuns));
    std::printf("rank.own_rank_after_write_vs_top10.n1000000: %.2f ratio\n",
                median(freshRuns) / topNs);
    std::printf("rank.index_memory_per_million_players: %.0f MiB\n",
                static_cast<double>(after - before) / 1024.0 * 1'000'000 / players);
    if (sink == 42) std::printf("\n");
    return 0;
}
