/*
 * Turns a text script into events on the director's clock, in two stages. Parsing splits each line
 * into time, verb and arguments and checks them against the built-in verbs or the table of
 * registered ones; the first bad line ends it with an error. Scheduling converts the stored
 * arguments again without testing the result, relying on those checks. A verb must therefore be
 * registered before a script that uses it is parsed, and the one table serves every script in the
 * process.
 */
#include "engine/platform/Script.h"

#include "engine/core/Director.h"
#include "engine/input/TextInput.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace engine {

namespace {

// The table is made on first use, so that registration from another file's static initializer
// finds it ready.
std::map<std::string, Script::Verb>& verbs() {
    static std::map<std::string, Script::Verb> v;
    return v;
}

std::optional<double> number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so a leftover such as the x in 12x fails
    // here, as do inf, nan and 1e999, which overflows to infinity.
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A touch id: a whole number that an int holds, not below 0.
std::optional<int> touchId(const std::string& s) {
    auto v = number(s);
    // The range is tested before the cast, since converting a double that an int cannot hold is
    // undefined. 1e3 passes as 1000; 1.5 and -1 do not.
    if (!v || *v < 0 || *v > std::numeric_limits<int>::max() || std::floor(*v) != *v)
        return std::nullopt;
    return static_cast<int>(*v);
}

bool isTouchVerb(const std::string& v) {
    return v == "down" || v == "move" || v == "up" || v == "cancel";
}

// Any other verb comes out as Cancelled, so callers test isTouchVerb first.
TouchPhase phaseOf(const std::string& v) {
    if (v == "down") return TouchPhase::Began;
    if (v == "move") return TouchPhase::Moved;
    if (v == "up") return TouchPhase::Ended;
    return TouchPhase::Cancelled;
}

std::optional<std::string> checkLine(const ScriptLine& l) {
    auto need = [&](size_t n) -> std::optional<std::string> {
        if (l.args.size() != n) return "'" + l.verb + "' takes " + std::to_string(n) + " arguments";
        for (const auto& a : l.args) {
            if (!number(a)) return "'" + a + "' is not a number";
        }
        return std::nullopt;
    };
    if (l.verb == "tap") return need(2);
    if (isTouchVerb(l.verb)) {
        if (auto why = need(3)) return why;
        if (!touchId(l.args[0]))
            return "'" + l.args[0] + "' is not a touch id (a whole number from 0 to " +
                   std::to_string(std::numeric_limits<int>::max()) + ")";
        return std::nullopt;
    }
    if (l.verb == "key") {
        if (l.args.size() != 1 || l.args[0] != "back") return "'key' takes one argument: back";
        return std::nullopt;
    }
    if (l.verb == "text") return std::nullopt;
    if (l.verb == "background" || l.verb == "foreground") {
        if (!l.args.empty()) return "'" + l.verb + "' takes no arguments";
        return std::nullopt;
    }
    // Built-in names have returned above, so a registered verb called tap is never looked up. A
    // verb without a check accepts any arguments.
    auto it = verbs().find(l.verb);
    if (it == verbs().end()) return "unknown verb '" + l.verb + "'";
    return it->second.check ? it->second.check(l.args) : std::nullopt;
}

}  // namespace

void Script::registerVerb(const std::string& name, Verb verb) {
    verbs()[name] = std::move(verb);
}

std::optional<Script> Script::parse(const std::string& text, const std::string& name,
                                    std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int number_ = 0;
    Micros last = 0;
    while (std::getline(in, raw)) {
        ++number_;
        // Without a # find gives npos and the whole line is kept. The cut comes before the verb is
        // known, so typed text cannot hold a # either.
        std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        std::string timeText;
        if (!(words >> timeText)) continue;  // blank or comment only
        auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(number_) + ": " + why + ": " + raw;
            return std::nullopt;
        };
        // Text after a NUL would be invisible to every later reader of the line.
        if (raw.find('\0') != std::string::npos) {
            error = name + ":" + std::to_string(number_) + ": the line holds a NUL byte";
            return std::nullopt;
        }
        auto t = number(timeText);
        if (!t || *t < 0 || !fitsMicros(*t))
            return fail("'" + timeText + "' is not a time in seconds (0 to " +
                        std::to_string(static_cast<long long>(kMaxSeconds)) + ")");
        ScriptLine l;
        l.lineNumber = number_;
        l.time = toMicros(*t);
        // Equal times pass: fingers that touch together are written as several lines at one
        // instant.
        if (l.time < last) return fail("times must not go back");
        last = l.time;
        if (!(words >> l.verb)) return fail("a verb is missing");
        if (l.verb == "text") {
            // The rest of the line, as typed (one space after the verb is the separator).
            std::string rest;
            std::getline(words, rest);
            if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
            // There is exactly one argument, empty when nothing follows the verb, so schedule can
            // read args[0] untested.
            l.args.push_back(rest);
        } else {
            std::string a;
            while (words >> a) l.args.push_back(a);
        }
        if (auto why = checkLine(l)) return fail(*why);
        script.lines_.push_back(std::move(l));
    }
    return script;
}

void Script::schedule() const {
    Director& d = Director::get();
    int nextTapId = 1000;  // taps use fresh touch ids, away from the script's own fingers
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ScriptLine& l = lines_[i];
        auto num = [&](size_t k) { return *number(l.args[k]); };
        if (l.verb == "tap") {
            Touch t{nextTapId++, {num(0), num(1)}};
            d.postTouches(l.time, TouchPhase::Began, {t});
            d.postTouches(l.time, TouchPhase::Ended, {t});
        } else if (isTouchVerb(l.verb)) {
            std::vector<Touch> points;
            size_t j = i;
            // Gathers the lines from i on that share verb and time, up to the first that differs:
            // two downs at 2.000 followed by a move at 2.000 give one event with two points, then
            // another for the move.
            for (; j < lines_.size() && lines_[j].verb == l.verb && lines_[j].time == l.time; ++j) {
                const auto& lj = lines_[j];
                points.push_back(
                    {*touchId(lj.args[0]), {*number(lj.args[1]), *number(lj.args[2])}});
            }
            d.postTouches(l.time, phaseOf(l.verb), std::move(points));
            // The loop's own ++i then lands on j, the first line outside the group.
            i = j - 1;
        } else if (l.verb == "key") {
            d.postKey(l.time, Key::Back, KeyPhase::Pressed);
            d.postKey(l.time, Key::Back, KeyPhase::Released);
        } else {
            // Copied, because the timer may fire after this Script is gone.
            auto args = l.args;
            std::function<void()> run;
            if (l.verb == "text") {
                run = [args] { TextInput::post(args[0]); };
            } else if (l.verb == "background") {
                run = [] { Director::get().enterBackground(); };
            } else if (l.verb == "foreground") {
                run = [] { Director::get().enterForeground(); };
            } else {
                auto verb = verbs()[l.verb];
                run = [verb, args] { verb.run(args); };
            }
            auto timer =
                std::make_shared<FunctionTimer>([run](Micros) { Director::get().guard(run); });
            // A time already past is raised to the present: a line for 1 s, scheduled with the
            // clock at 3 s, gets 3 s.
            d.clock().schedule(timer, std::max(l.time, d.now()));
        }
    }
}

}  // namespace engine
