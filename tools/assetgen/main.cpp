// plimzo_assetgen: turns the sources in assets/ into the files the game loads from res/.
//
//   plimzo_assetgen --assets DIR --out DIR [--stamp FILE] [--only NAME]... [--jobs N]
//
// Every output is a pure function of the sources: no clocks, no unseeded randomness, no
// thread-order effects, so two runs give byte-identical files.
#include "tools/assetgen/AssetCatalog.h"
#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/Console.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace assetgen;

struct Options {
    std::filesystem::path assets;
    std::filesystem::path out;
    std::filesystem::path stamp;
    std::set<std::string> only;
    unsigned jobs = 0;
};

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--assets" && hasValue) {
            o.assets = argv[++i];
        } else if (arg == "--out" && hasValue) {
            o.out = argv[++i];
        } else if (arg == "--stamp" && hasValue) {
            o.stamp = argv[++i];
        } else if (arg == "--only" && hasValue) {
            o.only.insert(argv[++i]);
        } else if (arg == "--jobs" && hasValue) {
            o.jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else {
            consoleLine("assetgen: unknown argument '" + arg + "'");
            return false;
        }
    }
    if (o.assets.empty() || o.out.empty()) {
        consoleLine(
            "usage: plimzo_assetgen --assets DIR --out DIR [--stamp FILE] [--only NAME] [--jobs "
            "N]");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;

    Palette palette;
    try {
        palette = Palette::load(options.assets / "palette.txt");
    } catch (const AssetError& e) {
        consoleLine(std::string("assetgen: ") + e.what());
        return 1;
    }
    OutputFolder out(options.out);
    const JobContext context{palette, out, options.assets};

    std::vector<Job> jobs;
    for (Job& job : allJobs()) {
        if (options.only.empty() || options.only.count(job.name)) jobs.push_back(std::move(job));
    }

    // Two cores may be all there is; a few threads are plenty, since every job is small.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threadCount = options.jobs ? options.jobs : std::min(hardware, 6u);
    std::atomic<size_t> nextJob{0};
    std::atomic<int> failures{0};
    auto worker = [&] {
        for (size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            try {
                jobs[i].run(context);
            } catch (const std::exception& e) {
                // One line, then the other assets still get made; the build fails at the end.
                consoleLine("assetgen: " + jobs[i].name + ": " + e.what());
                ++failures;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < threadCount; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();

    if (failures > 0) {
        consoleLine("assetgen: " + std::to_string(failures.load()) + " of " +
                    std::to_string(jobs.size()) + " jobs failed");
        return 1;
    }
    try {
        // The stamp in res/ is rewritten every time: it tells the build that res/ is current.
        out.write(".assetgen-stamp", "made by plimzo_assetgen from assets/\n", true);
        if (!options.stamp.empty()) {
            std::ofstream stamp(options.stamp, std::ios::trunc);
            stamp << "res/ is up to date\n";
        }
    } catch (const AssetError& e) {
        consoleLine(std::string("assetgen: ") + e.what());
        return 1;
    }
    consoleLine("assetgen: " + std::to_string(out.writtenCount() + out.unchangedCount() - 1) +
                " files in " + options.out.string() + " (" +
                std::to_string(out.writtenCount() - 1) + " changed)");
    return 0;
}
