// The in-memory rank index at one million players: a player's own place against a top-10
// list (both boards' trees filled), and the memory the index takes per million players.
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
    // Alternating passes, and the median of each: other work on the machine then touches
    // both figures alike.
    const int perPass = 50'000;
    const int passes = 9;
    std::uint64_t sink = 0;
    std::vector<double> own, top;
    for (int pass = 0; pass < passes; ++pass) {
        auto t0 = clock::now();
        for (int i = 0; i < perPass; ++i) {
            Standing s = index.standing(Board::overall, "bench", asked[i & 4095], now);
            sink += s.rank.value_or(0);
        }
        auto t1 = clock::now();
        for (int i = 0; i < perPass; ++i) {
            sink += index.top(Board::overall, "bench", 10, now).size();
        }
        auto t2 = clock::now();
        own.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / perPass);
        top.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / perPass);
    }
    std::sort(own.begin(), own.end());
    std::sort(top.begin(), top.end());
    double ownNs = own[passes / 2];
    double topNs = top[passes / 2];
    std::printf("rank.own_rank_ns.n1000000: %.0f ns\n", ownNs);
    std::printf("rank.top10_ns.n1000000: %.0f ns\n", topNs);
    std::printf("rank.own_rank_vs_top10.n1000000: %.2f ratio\n", ownNs / topNs);
    std::printf("rank.index_memory_per_million_players: %.0f MiB\n",
                static_cast<double>(after - before) / 1024.0 * 1'000'000 / players);
    if (sink == 42) std::printf("\n");
    return 0;
}
