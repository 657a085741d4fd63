// The real binary run headless decodes an image only when a screenshot draws it: its
// screenshots, trace and console lines are those of the same run told to decode every image
// when first asked for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HeadlessImagesTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plimzo-images-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs the binary from the repository root, its standard output to `out`.
    int runGame(std::vector<std::string> args, const fs::path& out) {
        args.insert(args.begin(), PLIMZO_BINARY);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        int spawned = ::posix_spawn(&pid, PLIMZO_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(HeadlessImagesTest, ScreenshotsTraceAndLinesAreThoseOfARunThatDecodesEveryImage) {
    // The loading screen, the title and its first second: every image of the game is asked
    // for, a few are drawn.
    struct Run {
        std::string name;
        std::vector<std::string> extra;
    };
    for (const Run& run : {Run{"when-drawn", {}}, Run{"all", {"--decode-all-images"}}}) {
        const fs::path d = dir / run.name;
        fs::create_directory(d);
        std::vector<std::string> args = {"--headless",
                                         "--until",
                                         "2.5",
                                         "--seed",
                                         "3",
                                         "--prefs",
                                         (d / "prefs.dat").string(),
                                         "--trace",
                                         (d / "trace.jsonl").string(),
                                         "--screenshot",
                                         "0.5:" + (d / "load.png").string(),
                                         "--screenshot",
                                         "2.4:" + (d / "title.png").string()};
        args.insert(args.end(), run.extra.begin(), run.extra.end());
        ASSERT_EQ(runGame(args, d / "console.txt"), 0) << run.name;
    }
    for (const char* file : {"load.png", "title.png", "trace.jsonl", "console.txt"}) {
        const std::string whenDrawn = readAll(dir / "when-drawn" / file);
        EXPECT_FALSE(whenDrawn.empty() && std::string(file) != "console.txt") << file;
        EXPECT_TRUE(whenDrawn == readAll(dir / "all" / file)) << file << " differs";
    }
    // The screenshots show the title screen, not an empty frame.
    EXPECT_GT(readAll(dir / "when-drawn" / "title.png").size(), 100000u);
}

}  // namespace
