// The command line of the game binary, for both the window and the headless runner.
#pragma once

#include "engine/platform/HeadlessRunner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    double until = 0;    // --until SECONDS (headless: required)
    std::string script;  // --script FILE
    int fps = 60;        // --fps N
    int displayHz = 0;   // --display-hz N: frames at multiples of 1/N, and the pacing figures
    std::optional<uint64_t> seed;                 // --seed N (default: the clock)
    std::string prefs;                            // --prefs FILE
    std::string trace;                            // --trace FILE
    std::vector<engine::Screenshot> screenshots;  // --screenshot T:FILE.png
    int width = 1136, height = 640;               // --size WxH
    bool autoplay = false;                        // --autoplay
    bool hazards = false;                         // --hazards
    // --decode-all-images: a headless run decodes every image when first asked for, as a
    // window does, instead of only those it draws (the benchmarks' reference).
    bool decodeAllImages = false;
    std::string start = "load";  // --start load|title|run|launcher
    std::string language;        // --language cn|en (the toolkit's screens; default by the system)
    // --rank-KEY VALUE: the rank client's settings (orvendel/rank/RankSettings.h), each
    // already checked; applied over the environment's, in the order given.
    std::vector<std::pair<std::string, std::string>> rankSettings;

    // Parses argv; on an error gives nothing and fills `error`.
    static std::optional<Options> parse(int argc, char** argv, std::string& error);
    static const char* usage();
};

}  // namespace app
