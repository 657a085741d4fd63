// `rank-server import` of a million players into a new SQLite store: the whole command, from
// start to its exit, as an operator runs it. Each player has a name, words, a best score and
// the recent scores of the last days.
#include "BenchProcesses.h"

#include "server/PlayerFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// Writes a generated player file, runs the import command on it through the shell, and prints the
// seconds taken and the players per second. Only the command is timed: the file is complete before
// the clock starts, and the folder is removed after it stops.
int main() {
    using namespace rankserver;
    namespace fs = std::filesystem;
    const int players = 1'000'000;
    const TimeMs now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The process id keeps runs at the same time in separate folders.
    fs::path dir = fs::temp_directory_path() / ("rank-import-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::FILE* f = std::fopen((dir / "players.tsv").c_str(), "wb");
        if (!f) return 1;
        // A fixed seed repeats the same scores in each run.
        std::mt19937 rng(31);
        std::string text;
        for (int i = 0; i < players; ++i) {
            PlayerRecord p;
            p.appTag = "bench";
            p.imei = rankbench::imeiOf(i);
            p.name = "P" + std::to_string(i % 1000);
            p.words = "hello";
            std::int64_t best = static_cast<std::int64_t>(rng() % 100000);
            TimeMs at = now - static_cast<TimeMs>(rng() % (6LL * 24 * 3600 * 1000));
            p.best = ScoreRecord{best, at, 0};
            // The second score is half the best and a second later: a best of 81 is followed by
            // 40.
            p.recent = {{best, at, 0}, {best / 2, at + 1000, 0}};
            text += PlayerFile::line(p);
            text.push_back('\n');
            // Written out in pieces of about 1 MiB, so the text never grows to the whole file; the
            // rest follows after the loop.
            if (text.size() > (1 << 20)) {
                std::fwrite(text.data(), 1, text.size(), f);
                text.clear();
            }
        }
        std::fwrite(text.data(), 1, text.size(), f);
        // Closing flushes the last buffered bytes before the command reads the file.
        std::fclose(f);
    }
    std::string command = std::string("'") + PLIMZO_RANK_SERVER + "' import '" +
                          (dir / "players.tsv").string() +
                          "' --store 'sqlite:" + (dir / "rank.sqlite3").string() + "' >/dev/null";
    auto t0 = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Checked after the clean-up, so a failed import leaves no folder behind.
    if (status != 0) {
        std::fprintf(stderr, "rank-server import failed\n");
        return 1;
    }
    std::printf("rank.import_s.n1000000: %.1f s\n", seconds);
    std::printf("rank.import_players_per_s.n1000000: %.0f players/s\n", players / seconds);
    return 0;
}
