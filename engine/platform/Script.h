// The headless runner's input script: one event a line, `TIME VERB ARGS`, times in simulated
// seconds from process start, ascending; `#` starts a comment.
//
//   1.500 tap 700 320        touch-began and touch-ended of a new touch, same instant
//   2.000 down 1 300 200     touch 1 begins        2.030 move 1 310 200
//   2.100 up 1 310 200       2.200 cancel 2 0 0    3.000 key back
//   4.000 text 小明          text typed into the focused text box, then editing ends
//   5.000 background         the app leaves the foreground; 6.000 foreground: it comes back
//
// Consecutive down, move, up or cancel lines at the same instant are one event carrying
// all their points (fingers that touch together). Games may add verbs of their own.
#pragma once

#include "engine/core/Time.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScriptLine {
    int lineNumber = 0;
    Micros time = 0;
    std::string verb;
    std::vector<std::string> args;
};

class Script {
public:
    // A verb of the game's own: checks its arguments (returns an error text, or nothing)
    // and later runs them at the line's instant.
    struct Verb {
        std::function<std::optional<std::string>(const std::vector<std::string>&)> check;
        std::function<void(const std::vector<std::string>&)> run;
    };
    static void registerVerb(const std::string& name, Verb verb);

    // Parses a whole script. On a malformed line, gives nothing and sets `error` to a text
    // that names the line ("script.txt:3: ...").
    static std::optional<Script> parse(const std::string& text, const std::string& name,
                                       std::string& error);

    // Schedules every line on the director's clock at its time.
    void schedule() const;

    const std::vector<ScriptLine>& lines() const { return lines_; }

private:
    std::vector<ScriptLine> lines_;
};

}  // namespace engine
