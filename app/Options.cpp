/*
 * Turns the argument list into one Options value in a single pass from left to right, or into
 * nothing plus an error text at the first argument it refuses. Number texts go through two strict
 * parsers that accept a string only if all of it is used, and rank options are recognised by
 * asking the rank settings for their names. Rules that tie options together wait until the pass is
 * over, since options may come in any order. Nothing is applied here: the caller gets plain
 * values.
 */
#include "app/Options.h"

#include "engine/core/Time.h"
#include "orvendel/rank/RankSettings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace app {

namespace {

// A time in seconds that the microsecond clock holds.
std::optional<double> seconds(const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5s" leaves `end` at the "s" and is
    // refused. An empty string would leave `end` at the terminator with the value 0, hence its own
    // test.
    if (s.empty() || *end != '\0' || v < 0 || !engine::fitsMicros(v)) return std::nullopt;
    return v;
}

// A whole number in [min, max], written in decimal digits only; out of range is no number
// (never saturated to the nearest end).
template <typename T>
std::optional<T> whole(const std::string& s, T min, T max) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // "60x" parses as 60 but stops short of the end, and a value too big for T comes back as an
    // error code, so both are refused before the range counts.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < min || v > max)
        return std::nullopt;
    return v;
}

// The rank setting that option `a` names, if it names one.
std::optional<std::string> rankKey(const std::string& a) {
    // Names come from the settings' own key list, so a new key is accepted here without a change,
    // while the usage text has to be extended by hand.
    for (const auto& key : orvendel::RankSettings::keys()) {
        if (a == orvendel::RankSettings::optionName(key)) return key;
    }
    return std::nullopt;
}

}  // namespace

const char* Options::usage() {
    return "usage: plimzo [--headless --until SECONDS] [--script FILE] [--fps N] [--display-hz N] "
           "[--seed N] "
           "[--prefs FILE]\n"
           "              [--trace FILE] [--screenshot SECONDS:FILE.png]... [--size WxH] "
           "[--autoplay] [--decode-all-images]\n"
           "              [--hazards] [--start load|title|run|launcher] [--language cn|en]\n"
           "              [--rank-host H] [--rank-port N] [--rank-path P] "
           "[--rank-fallback-imei DIGITS]\n"
           "              [--rank-sign-separator C] [--rank-sign-case lower|upper] "
           "[--rank-timeout SECONDS]";
}

// `error` is written only on failure. A repeated option overwrites its earlier value, except that
// screenshots and rank settings pile up.
std::optional<Options> Options::parse(int argc, char** argv, std::string& error) {
    Options o;
    bool untilGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps `i` past the value, so call it once per option. The next argument is taken
        // whatever it looks like: "--prefs --headless" names a file "--headless".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        auto bad = [&](const std::string& v) {
            error = a + ": bad value '" + v + "'";
            return std::nullopt;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--hazards") {
            o.hazards = true;
        } else if (a == "--decode-all-images") {
            // This list and the chain inside must agree: a name missing here ends as an unknown
            // option, and one missing inside has its value swallowed without effect.
            o.decodeAllImages = true;
        } else if (a == "--until" || a == "--fps" || a == "--display-hz" || a == "--seed" ||
                   a == "--script" || a == "--prefs" || a == "--trace" || a == "--screenshot" ||
                   a == "--size" || a == "--start" || a == "--language") {
            auto v = value();
            if (!v) return std::nullopt;
            if (a == "--until") {
                auto s = seconds(*v);
                if (!s) return bad(*v);
                o.until = *s;
                // Needed because 0 is both the default and a valid value, so `until` alone cannot
                // tell whether the option was given.
                untilGiven = true;
            } else if (a == "--fps") {
                auto n = whole(*v, 1, 10000);
                if (!n) return bad(*v);
                o.fps = *n;
            } else if (a == "--display-hz") {
                auto n = whole(*v, 1, 1000);
                if (!n) return bad(*v);
                o.displayHz = *n;
            } else if (a == "--seed") {
                auto n = whole<uint64_t>(*v, 0, UINT64_MAX);
                if (!n) return bad(*v);
                o.seed = *n;
            } else if (a == "--script") {
                // An empty name would look the same as the option not being given, as the field
                // starts out empty.
                if (v->empty()) return bad(*v);
                o.script = *v;
            } else if (a == "--prefs") {
                if (v->empty()) return bad(*v);
                o.prefs = *v;
            } else if (a == "--trace") {
                if (v->empty()) return bad(*v);
                o.trace = *v;
            } else if (a == "--screenshot") {
                auto colon = v->find(':');
                auto t = colon == std::string::npos ? std::nullopt : seconds(v->substr(0, colon));
                // The first colon splits, so the path may hold more of them. Testing `t` first
                // matters: without a colon, `colon + 1` would wrap to 0.
                if (!t || colon + 1 >= v->size()) return bad(*v);
                o.screenshots.push_back({*t, v->substr(colon + 1)});
            } else if (a == "--size") {
                auto x = v->find('x');
                // "1136x640" splits at index 4; in "1136x640x2" the height text is "640x2", which
                // is refused.
                auto w = x == std::string::npos ? std::nullopt : whole(v->substr(0, x), 1, 16384);
                auto h = x == std::string::npos ? std::nullopt : whole(v->substr(x + 1), 1, 16384);
                if (!w || !h) return bad(*v);
                o.width = *w;
                o.height = *h;
            } else if (a == "--start") {
                if (*v != "load" && *v != "title" && *v != "run" && *v != "launcher")
                    return bad(*v);
                o.start = *v;
            } else if (a == "--language") {
                if (*v != "cn" && *v != "en") return bad(*v);
                o.language = *v;
            }
        } else if (auto key = rankKey(a)) {
            auto v = value();
            if (!v) return std::nullopt;
            // `set` answers with a reason when it refuses the value, so a filled result is the
            // failure.
            if (auto why = orvendel::RankSettings::defaults().set(*key, *v)) {
                error = a + ": bad value '" + *v + "': " + *why;
                return std::nullopt;
            }
            o.rankSettings.emplace_back(*key, *v);
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (o.headless && !untilGiven) {
        error = "--headless needs --until SECONDS";
        return std::nullopt;
    }
    // A shot at exactly the end time passes; with --until 10, one at 10.5 is refused.
    for (const auto& shot : o.screenshots) {
        // A frame after the end of the run is never drawn: the file would silently not be.
        if (o.headless && shot.time > o.until) {
            error = "--screenshot " + shot.path + " at " + std::to_string(shot.time) +
                    " s comes after --until " + std::to_string(o.until) + " s";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
