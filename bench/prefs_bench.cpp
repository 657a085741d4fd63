// Preference writes as the game's thread sees them: how long one write keeps the caller (the
// disk work is the background writer's), and how long 2000 switch toggles take with the flush
// that puts them on disk. The reference is a write followed by a flush (200 of them): what
// every write cost while the whole file was written and synced on the game's thread.
#include "engine/core/Application.h"
#include "engine/storage/FilePreferenceStore.h"
#include "game/GameDescription.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    double writeMedianMs;  // one write, median
    double writeMaxMs;     // one write, slowest
    double totalMs;        // every write, with the flush at the end
};

Figures toggles(const std::string& file, int count, bool flushEach) {
    FilePreferenceStore store(file);
    std::vector<double> each;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        store.setBool("IsOnMusic", i % 2 == 0);
        if (flushEach) store.flush();
        each.push_back(ms(Clock::now() - t0));
    }
    store.flush();
    const double total = ms(Clock::now() - start);
    std::sort(each.begin(), each.end());
    return {each[each.size() / 2], each.back(), total};
}

}  // namespace

int main() {
    engine::Application::describe(game::gameDescription());
    std::string pattern = (fs::temp_directory_path() / "plimzo-prefs-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const std::string file = pattern + "/prefs.dat";
    Figures background = toggles(file, 2000, false);
    // Fewer, since each waits for the disk.
    Figures flushed = toggles(file, 200, true);
    fs::remove_all(pattern);
    std::printf("prefs.write_median: %.4f ms\n", background.writeMedianMs);
    std::printf("prefs.write_max: %.3f ms\n", background.writeMaxMs);
    std::printf("prefs.toggles2000_total: %.1f ms\n", background.totalMs);
    std::printf("prefs.write_flushed_median: %.3f ms\n", flushed.writeMedianMs);
    std::printf("prefs.toggles200_flushed_total: %.1f ms\n", flushed.totalMs);
    std::printf("prefs.write_vs_flushed.median: %.4f ratio\n",
                background.writeMedianMs / flushed.writeMedianMs);
    return 0;
}
