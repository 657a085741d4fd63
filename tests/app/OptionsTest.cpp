// The game binary's command line: what each option sets, and the errors for bad ones.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using app::Options;

namespace {

// Every field of the options as one line, so that a case compares all of them at once.
std::string describe(const Options& o) {
    std::ostringstream text;
    // Flags print as 0 or 1 and times with the stream's default six significant digits. The seed
    // goes through to_string instead, so all 20 digits of 18446744073709551615 are compared, and
    // an unset seed prints "none", which keeps it apart from a seed of 0.
    text << "headless=" << o.headless << " until=" << o.until << " script=" << o.script
         << " fps=" << o.fps << " displayHz=" << o.displayHz
         << " seed=" << (o.seed ? std::to_string(*o.seed) : "none") << " prefs=" << o.prefs
         << " trace=" << o.trace << " size=" << o.width << "x" << o.height
         << " autoplay=" << o.autoplay << " hazards=" << o.hazards << " start=" << o.start
         << " screenshots=";
    // Shots are listed in the order they are stored, so two lists with the same shots in another
    // order compare as different.
    for (const auto& s : o.screenshots) text << s.time << ":" << s.path << ",";
    return text.str();
}

// Builds the argument array that main would get and hands it to Options::parse. The arguments are
// taken by value because the parser wants pointers to writable characters, and these copies live
// until the call is over.
std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
    // The program's name takes the first place, so the tables below list just the options. It must
    // go in before the pointers are taken: an insertion moves the strings and would leave earlier
    // pointers dangling.
    args.insert(args.begin(), "plimzo");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The C convention ends argv with a null pointer that argc does not count. For "--until 0"
    // that makes four pointers and an argc of 3.
    argv.push_back(nullptr);
    return Options::parse(static_cast<int>(args.size()), argv.data(), error);
}

// One command line that must parse. The function changes just the fields its options should set,
// so a field changed by mistake shows up as a difference from the defaults.
struct Accepted {
    std::vector<std::string> args;
    std::function<void(Options&)> expect;  // applied to the defaults
};

TEST(OptionsTest, EachOptionSetsItsFieldAndNothingElse) {
    // The rows include the ends of the accepted ranges, and the table of refused options holds the
    // values just beyond them. The longest time, 9.2e12 s, is 9.2e18 microseconds, which still
    // fits a signed 64-bit count (about 9.22e18), while 9.3e12 s does not.
    const Accepted cases[] = {
        {{}, [](Options&) {}},
        {{"--headless", "--until", "12.5"},
         [](Options& o) {
             // A headless run must also be told when to end: "--headless" by itself is among the
             // refused cases.
             o.headless = true;
             o.until = 12.5;
         }},
        {{"--until", "0"}, [](Options& o) { o.until = 0; }},
        {{"--script", "a.txt"}, [](Options& o) { o.script = "a.txt"; }},
        {{"--fps", "1"}, [](Options& o) { o.fps = 1; }},
        {{"--fps", "10000"}, [](Options& o) { o.fps = 10000; }},
        {{"--display-hz", "120"}, [](Options& o) { o.displayHz = 120; }},
        {{"--seed", "0"}, [](Options& o) { o.seed = 0; }},
        {{"--seed", "18446744"}, [](Options& o) { o.seed = 18446744; }},
        {{"--seed", "18446744073709551615"}, [](Options& o) { o.seed = UINT64_MAX; }},
        {{"--until", "9.2e12"}, [](Options& o) { o.until = 9.2e12; }},
        {{"--headless", "--until", "3", "--screenshot", "3:a.png"},
         [](Options& o) {
             o.headless = true;
             o.until = 3;
             // A screenshot at the very instant the run ends is accepted. It is refused when it
             // comes later, such as 2.5 s in a run of 2 s.
             o.screenshots = {{3, "a.png"}};
         }},
        {{"--prefs", "p.txt"}, [](Options& o) { o.prefs = "p.txt"; }},
        {{"--trace", "t.jsonl"}, [](Options& o) { o.trace = "t.jsonl"; }},
        {{"--screenshot", "1.5:a.png", "--screenshot", "3:b:c.png"},
         [](Options& o) {
             // Repeated screenshots add up in the order given, unlike --fps, where the later value
             // replaces the earlier one. The first colon ends the time and later ones belong to
             // the path, so "3:b:c.png" is the file "b:c.png" at 3 s.
             o.screenshots = {{1.5, "a.png"}, {3, "b:c.png"}};
         }},
        {{"--size", "960x640"},
         [](Options& o) {
             o.width = 960;
             o.height = 640;
         }},
        {{"--size", "16384x1"},
         [](Options& o) {
             // Both numbers sit on a limit of the accepted sizes: 16385 and 0 are refused below.
             o.width = 16384;
             o.height = 1;
         }},
        {{"--autoplay"}, [](Options& o) { o.autoplay = true; }},
        {{"--hazards"}, [](Options& o) { o.hazards = true; }},
        {{"--start", "load"}, [](Options& o) { o.start = "load"; }},
        {{"--start", "title"}, [](Options& o) { o.start = "title"; }},
        {{"--start", "run"}, [](Options& o) { o.start = "run"; }},
        {{"--start", "launcher"}, [](Options& o) { o.start = "launcher"; }},
        // A later value wins.
        {{"--fps", "30", "--fps", "144"}, [](Options& o) { o.fps = 144; }},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        std::string error;
        auto parsed = parse(c.args, error);
        // This has to be an ASSERT because the options are dereferenced below. It ends the whole
        // test, so the rows after a refused one are not tried.
        ASSERT_TRUE(parsed) << joined << "-> " << error;
        // The expected options start from fresh defaults for each row, so nothing carries over
        // from the row before.
        Options expected;
        c.expect(expected);
        EXPECT_EQ(describe(*parsed), describe(expected)) << joined;
    }
}

// One command line that must be refused, with the complete error text and not just a part of it.
struct Refused {
    std::vector<std::string> args;
    std::string error;
};

TEST(OptionsTest, BadOptionsAreRefusedWithAReason) {
    // A number must fill its whole value, so "3s" and "60.5" for --fps are refused rather than cut
    // short at the part that reads as a number. The message quotes the value as it was typed, even
    // where one half of it is sound, as in '1e13:a.png'.
    const Refused cases[] = {
        {{"--headless"}, "--headless needs --until SECONDS"},
        {{"--until"}, "--until needs a value"},
        {{"--until", "-1"}, "--until: bad value '-1'"},
        {{"--until", "inf"}, "--until: bad value 'inf'"},
        {{"--until", "nan"}, "--until: bad value 'nan'"},
        {{"--until", "3s"}, "--until: bad value '3s'"},
        {{"--until", ""}, "--until: bad value ''"},
        {{"--fps", "0"}, "--fps: bad value '0'"},
        {{"--fps", "10001"}, "--fps: bad value '10001'"},
        {{"--display-hz", "0"}, "--display-hz: bad value '0'"},
        {{"--display-hz", "1001"}, "--display-hz: bad value '1001'"},
        {{"--fps", "60.5"}, "--fps: bad value '60.5'"},
        {{"--seed", "-1"}, "--seed: bad value '-1'"},
        {{"--seed", "x"}, "--seed: bad value 'x'"},
        // Beyond 64 bits a seed is refused, never saturated.
        {{"--seed", "18446744073709551616"}, "--seed: bad value '18446744073709551616'"},
        {{"--seed", "99999999999999999999999"}, "--seed: bad value '99999999999999999999999'"},
        // Times that the microsecond clock cannot hold.
        {{"--until", "9.3e12"}, "--until: bad value '9.3e12'"},
        {{"--until", "1e300"}, "--until: bad value '1e300'"},
        {{"--screenshot", "1e13:a.png"}, "--screenshot: bad value '1e13:a.png'"},
        {{"--fps", "99999999999999999999"}, "--fps: bad value '99999999999999999999'"},
        {{"--size", "99999999999999999999x1"}, "--size: bad value '99999999999999999999x1'"},
        // Empty file names.
        {{"--prefs", ""}, "--prefs: bad value ''"},
        {{"--script", ""}, "--script: bad value ''"},
        {{"--trace", ""}, "--trace: bad value ''"},
        // A screenshot that the run would never reach.
        {{"--headless", "--until", "2", "--screenshot", "2.5:a.png"},
         "--screenshot a.png at 2.500000 s comes after --until 2.000000 s"},
        {{"--screenshot", "a.png"}, "--screenshot: bad value 'a.png'"},
        {{"--screenshot", "2:"}, "--screenshot: bad value '2:'"},
        {{"--screenshot", "x:a.png"}, "--screenshot: bad value 'x:a.png'"},
        {{"--size", "960"}, "--size: bad value '960'"},
        {{"--size", "0x640"}, "--size: bad value '0x640'"},
        {{"--size", "960x16385"}, "--size: bad value '960x16385'"},
        {{"--start", "launch"}, "--start: bad value 'launch'"},
        {{"--script"}, "--script needs a value"},
        {{"--speed", "2"}, "unknown option '--speed'"},
        {{"headless"}, "unknown option 'headless'"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        // A fresh string per row, so that the message of an earlier row cannot pass for this
        // one's.
        std::string error;
        // Nothing is dereferenced here, so EXPECT is enough and the remaining rows still run after
        // a failure.
        EXPECT_FALSE(parse(c.args, error)) << joined;
        EXPECT_EQ(error, c.error) << joined;
    }
}

TEST(OptionsTest, TheUsageNamesEveryOption) {
    const std::string usage = Options::usage();
    // This list is kept by hand: a new option is not checked against the usage text until its name
    // is added here.
    for (const char* option :
         {"--headless", "--until", "--script", "--fps", "--display-hz", "--seed", "--prefs",
          "--trace", "--screenshot", "--size", "--autoplay", "--hazards", "--start"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
