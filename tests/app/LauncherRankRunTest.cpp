// The real game binary, headless, from the toolkit's launcher into the rank screen against
// the real rank server: a first visit types a name and registers it, a later visit sees the
// list at once.
#include "engine/storage/FilePreferenceStore.h"
#include "tests/toolkit/RankServerProcess.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Places on a 1136 x 640 screen: the launcher's second row ("排行榜"), and on the rank
// screen (its portrait design shown at 640/1136 and centred) the name field and the confirm
// button.
constexpr const char* kScript =
    "0.5 tap 568 580     # the launcher's rank row\n"
    "1.5 tap 568 328     # the name field\n"
    "1.6 text 小明\n"
    "2.0 tap 568 266     # confirm\n";

class LauncherRankRunTest : public ::testing::Test {
protected:
    fs::path dir;
    testsupport::RankServerProcess server;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plimzo-launcher-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Runs the binary from the repository root with its standard output kept; gives that
    // output, or "exit N" when it did not end well.
    std::string runGame(const std::string& script) {
        const fs::path scriptFile = dir / "script.txt";
        std::ofstream(scriptFile) << script;
        const std::string out = (dir / "out.txt").string();
        std::vector<std::string> args = {
            PLIMZO_BINARY, "--headless",        "--until",     "3",
            "--start",     "launcher",          "--language",  "cn",
            "--script",    scriptFile.string(), "--prefs",     (dir / "prefs").string(),
            "--rank-host", "127.0.0.1",         "--rank-port", std::to_string(server.port())};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned =
            ::posix_spawn(&pid, PLIMZO_BINARY, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) return "exit -1";
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        std::ifstream in(out);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(LauncherRankRunTest, APlayerRegistersANameFromTheLauncherAndLaterSeesTheList) {
    const std::string first = runGame(kScript);
    EXPECT_THAT(first, ::testing::HasSubstr("TestMainScene: tapped row 2"));
    EXPECT_THAT(first, ::testing::HasSubstr("\"nowUserName\":\"小明\""));
    EXPECT_THAT(first, ::testing::HasSubstr("braskLog   请求数据成功\n当前用户排名为0\n"));
    {
        engine::FilePreferenceStore prefs((dir / "prefs").string());
        EXPECT_TRUE(prefs.getBool("initName", false));
        EXPECT_EQ(prefs.getString("name", ""), "小明");
    }
    // The second visit opens on the list: no name is asked for, none is sent.
    const std::string second = runGame("0.5 tap 568 580\n");
    EXPECT_THAT(second, ::testing::HasSubstr("当前用户排名为0\n"));
    EXPECT_THAT(second, ::testing::Not(::testing::HasSubstr("{\"result\":\"success\"}")));
}

}  // namespace
