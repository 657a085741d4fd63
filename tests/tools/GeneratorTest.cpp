// The generator itself: the same sources give the same bytes, and a damaged source gives one
// clear line while everything else is still made.
#include "tests/tools/GeneratedFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace plimzo::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty directory, `root`, and a way to run the generator as a separate
// process. Damaged sources, output trees and the log all live under `root`, so removing it cleans
// up everything.
class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; the removal below
        // clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("plimzo-assetgen-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the generator; gives its exit status and fills `output` with what it printed.
    int generate(const fs::path& assets, const fs::path& out, const std::string& extra = "") {
        // The log lies beside the output trees, not in them, so `contents` does not pick it up.
        // Each run overwrites it.
        const fs::path log = root / "log.txt";
        // Paths are quoted so that spaces do not split them, while `extra` is not, so it can carry
        // several options. Error output joins the log because 2>&1 comes after the redirection.
        const std::string command = std::string("\"") + PLIMZO_ASSETGEN_PATH + "\" --assets \"" +
                                    assets.string() + "\" --out \"" + out.string() + "\" " + extra +
                                    " > \"" + log.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        output = readBytes(log);
        // `std::system` returns a wait status, not the exit code, so it has to be unpacked; -1
        // stands for a run that did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Keys are relative to `dir`, so the maps of two output trees can be compared name by name.
    std::map<std::string, std::string> contents(const fs::path& dir) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), dir).string()] = readBytes(entry.path());
        }
        return files;
    }

    fs::path root;
    std::string output;
};

TEST_F(GeneratorTest, TwoRunsGiveTheSameBytes) {
    const fs::path assets = fs::path(PLIMZO_SOURCE_DIR) / "assets";
    ASSERT_EQ(generate(assets, root / "a"), 0) << output;
    // The second run uses another `--jobs` setting, so output that depended on it would show up as
    // a difference.
    ASSERT_EQ(generate(assets, root / "b", "--jobs 1"), 0) << output;
    const auto a = contents(root / "a");
    const auto b = contents(root / "b");
    // Equal sizes, together with finding each name of `a` in `b` below, mean that both runs made
    // the same set of files.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(a.size(), 60u);
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name << " made only once";
        // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message.
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs";
    }
    // No temporary file is left behind.
    for (const auto& [name, bytes] : a) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

TEST_F(GeneratorTest, ARerunLeavesUnchangedFilesAlone) {
    const fs::path assets = fs::path(PLIMZO_SOURCE_DIR) / "assets";
    ASSERT_EQ(generate(assets, root / "a", "--only props --only font"), 0) << output;
    const fs::path spine = root / "a" / "gameui" / "spine.png";
    const auto before = fs::last_write_time(spine);
    // Moving the time back an hour makes a rewrite visible even if the second run falls within the
    // same clock tick as the first.
    fs::last_write_time(spine, before - std::chrono::hours(1));
    ASSERT_EQ(generate(assets, root / "a", "--only props --only font"), 0) << output;
    EXPECT_EQ(fs::last_write_time(spine), before - std::chrono::hours(1));
}

struct Damage {
    const char* file;      // under assets/
    const char* find;      // text to replace
    const char* replace;   // its replacement
    const char* job;       // the job that reads the file
    const char* expected;  // what the one line names
};
// GoogleTest finds this by argument type and uses it to describe a case; otherwise it would print
// the struct's raw bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.file << ": " << d.replace;
}

class DamagedSourceTest : public GeneratorTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSourceTest, GivesOneClearLineAndMakesTheRest) {
    const Damage& d = GetParam();
    const fs::path assets = root / "assets";
    // The damage is done to a copy, so the source tree stays intact for other tests.
    fs::copy(fs::path(PLIMZO_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    std::string text = readBytes(assets / d.file);
    const size_t at = text.find(d.find);
    // Fails when the sources no longer contain the text; otherwise the case would run on undamaged
    // files.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(d.find).size(), d.replace);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // generator starts.
    std::ofstream(assets / d.file, std::ios::trunc) << text;

    // The damaged job and `props` are both requested: the status must be nonzero even though
    // `props` succeeds.
    EXPECT_NE(generate(assets, root / "out", std::string("--only ") + d.job + " --only props"), 0);
    EXPECT_NE(output.find(d.expected), std::string::npos) << output;
    // The other job still made its files.
    EXPECT_TRUE(fs::exists(root / "out" / "gameui" / "spine.png")) << output;
}

// Each case swaps one piece of text: "a4:6" becomes "h4:6", and the output must then contain "'h4'
// is not a note". Cases are named by index because test names cannot hold the slashes and dots of
// file names, and `ui.txt` appears twice.
INSTANTIATE_TEST_SUITE_P(
    Sources, DamagedSourceTest,
    ::testing::Values(Damage{"music/click.song", "| g5:1 r:3 |", "| g5:1 r:2 |", "click.mp3",
                             "click.song:"},
                      Damage{"music/hurt.song", "a4:6", "h4:6", "hurt.mp3", "'h4' is not a note"},
                      Damage{"ui.txt", "mainui/kaishi.png           button      260 100",
                             "mainui/kaishi.png           button      260 wide", "ui", "ui.txt:"},
                      Damage{"ui.txt", "icon=pause", "icon=teapot", "ui", "no icon 'teapot'"},
                      Damage{"font.txt", "size         42", "size", "font", "'size' has no value"}),
    [](const auto& testParam) { return std::string("case") + std::to_string(testParam.index); });

}  // namespace
}  // namespace plimzo::test
