// The game binary's command line: any arguments (the input split at NUL bytes) give options
// within their ranges or one reason.
#include "FuzzSupport.h"

#include "app/Options.h"
#include "engine/core/Time.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietConsole();
    // The first argument stands for the program's name, as in main.
    std::vector<std::string> args{"plimzo"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            // Empty arguments are kept: the bytes a, NUL, NUL, b give "a", "" and "b".
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    // The last argument has no NUL after it; an empty input therefore still gives one empty
    // argument.
    args.push_back(current);
    std::vector<char*> argv;
    // Pointers are taken only once args is complete, since a growing vector moves its strings and
    // would leave them dangling.
    for (auto& a : args) argv.push_back(a.data());
    // The closing null is not counted in the size passed to parse, matching main's argc and argv.
    argv.push_back(nullptr);
    std::string error;
    auto options = app::Options::parse(static_cast<int>(args.size()), argv.data(), error);
    if (!options) {
        if (error.empty()) fuzzing::broken("a refusal without a reason");
        return 0;
    }
    const auto& o = *options;
    if (!engine::fitsMicros(o.until) || o.until < 0) fuzzing::broken("an until beyond the clock");
    for (const auto& shot : o.screenshots) {
        if (!engine::fitsMicros(shot.time) || shot.time < 0)
            fuzzing::broken("a screenshot time beyond the clock");
        if (o.headless && shot.time > o.until) fuzzing::broken("a screenshot after the end");
    }
    if (o.fps < 1 || o.fps > 10000 || o.width < 1 || o.height < 1 || o.width > 16384 ||
        o.height > 16384)
        fuzzing::broken("a number out of its range");
    // Being volatile keeps the conversion from being optimised away, so it really runs on every
    // accepted value.
    volatile engine::Micros until = engine::toMicros(o.until);
    (void)until;
    return 0;
}
