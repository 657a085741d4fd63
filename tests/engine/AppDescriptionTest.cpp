// The engine knows no program: with another program's description it opens that program's
// window, reads and writes that program's preference file in that program's folder, lays out
// that program's design size and reads that program's environment variable.
#include "TestSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/FixedWidthScaling.h"
#include "engine/platform/FrameTimes.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/storage/FilePreferenceStore.h"
#include "engine/storage/PreferenceFile.h"

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A made-up program whose values the tests look for again: the title on the window, the name in
// the error line and the variable's name, the organization and application in the preference path,
// and the magic text in the file.
AppDescription otherProgram() {
    AppDescription d;
    d.title = "Other Program";
    d.name = "other";
    d.organization = "someone";
    d.application = "other-app";
    // The space at the end belongs to the text: the version number follows it directly, giving
    // "other-prefs 1".
    d.preferenceMagic = "other-prefs ";
    d.designSize = {1024, 768};
    return d;
}

// Sets an environment variable for the test's length, and puts back what was there.
class ScopedVariable {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object, as the
    // string literals used here do.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before it is replaced, because setenv may invalidate the pointer
        // that getenv gave.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Objects for the same variable may be nested, since they are destroyed in reverse order: in
    // the window test the second one puts back "dummy" and then the first puts back what was there
    // before the test.
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, possibly after someone else had set the
    // variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    // Empty when the variable was not set at all, which differs from being set to an empty text:
    // the first is undone with unsetenv.
    std::optional<std::string> old_;
};

class AppDescriptionTest : public testsupport::EngineTest {
protected:
    fs::path folder;

    void SetUp() override {
        // The description is in place before the base class sets up, so whatever is prepared there
        // already finds this program's values.
        Application::describe(otherProgram());
        EngineTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "app-description-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(folder);
        // The description is shared by the whole process, so the tests' usual one is put back for
        // the tests that follow. This comes after the base class's TearDown, which still runs
        // under the description it was set up with.
        Application::describe(testsupport::testDescription());
    }
};

TEST_F(AppDescriptionTest, TheDesignSizeIsTheProgramsOwn) {
    EXPECT_EQ(designWidth(), 1024);
    EXPECT_EQ(Director::get().getVisibleSize(), (Size{1024, 768}));
    // The width is fixed at 1024 and the height follows the window's shape: a window 2048 wide has
    // scale 2, so its 1024 rows become 512.
    EXPECT_EQ(fixedWidthVisibleSize(2048, 1024), (Size{1024, 512}));
    EXPECT_DOUBLE_EQ(fixedWidthScale(2048), 2.0);
    // Screen y runs down and design y runs up, so the top right corner of the window, with y 0,
    // lands at the full visible height of 512.
    EXPECT_EQ(screenToDesign(2048, 0, 2048, 1024), (Vec2{1024, 512}));
    // Moves the visible size away from the design size first, so that the check after reset()
    // shows it was really put back.
    Director::get().setVisibleSize({1024, 500});
    Director::get().reset();
    EXPECT_EQ(Director::get().getVisibleSize(), (Size{1024, 768}));
}

TEST_F(AppDescriptionTest, ThePreferenceFileCarriesTheProgramsMagicText) {
    const std::string own = PreferenceFile::encode({{"level", int64_t{3}}});
    // rfind with position 0 tests for a prefix. The checksum's digits are left out here, and the
    // decoding below covers them.
    EXPECT_EQ(own.rfind("other-prefs 1\ni level 3\ncrc32 ", 0), 0u) << own;
    EXPECT_EQ(PreferenceFile::decode(own).damage, "");
    // Another program's file, sound in itself, is not this program's.
    const auto foreign = PreferenceFile::decode("plimzo-prefs 1\ncrc32 f940a1c9\n");
    // The magic text decides: the file is turned away as a whole and yields no entries.
    EXPECT_EQ(foreign.damage, "not a preference file");
    EXPECT_TRUE(foreign.entries.empty());
}

TEST_F(AppDescriptionTest, ThePreferencesLiveInTheProgramsFolder) {
    ScopedVariable home("XDG_DATA_HOME", folder.string());
    EXPECT_EQ(FilePreferenceStore::defaultPath(),
              (folder / "someone" / "other-app" / "prefs.dat").string());
}

TEST_F(AppDescriptionTest, TheFrameLogIsNamedByTheProgramsVariable) {
    const fs::path log = folder / "frames.txt";
    // The variable's name is the program's name "other" in capitals, followed by _FRAME_LOG.
    ScopedVariable variable("OTHER_FRAME_LOG", log.string());
    {
        // The inner scope destroys the object before the file is checked, so anything written or
        // flushed at its end is counted.
        FrameTimes times;
        times.openLogFromEnvironment();
        times.record(1, 2, 3);
    }
    EXPECT_TRUE(fs::exists(log));
    EXPECT_GT(fs::file_size(log), 0u);
}

TEST_F(AppDescriptionTest, TheWindowHasTheProgramsTitleShapeAndName) {
    ScopedVariable video("SDL_VIDEODRIVER", "dummy");
    testsupport::ConsoleCapture console;
    {
        // The first platform is gone at the end of this scope, before the second one is opened
        // with another video driver.
        SdlPlatform platform;
        WindowOptions options;
        // Without fitting to the screen, the window is expected at exactly the design size.
        options.fitToScreen = false;
        ASSERT_TRUE(platform.open(options));
        EXPECT_STREQ(SDL_GetWindowTitle(platform.window()), "Other Program");
        int w = 0, h = 0;
        SDL_GetWindowSize(platform.window(), &w, &h);
        EXPECT_EQ(w, 1024);
        EXPECT_EQ(h, 768);
        SDL_GetWindowMinimumSize(platform.window(), &w, &h);
        // The smallest window is a quarter of the design size each way, 1024 / 4 and 768 / 4,
        // which keeps its shape.
        EXPECT_EQ(w, 256);
        EXPECT_EQ(h, 192);
    }
    // Without a display the one line starts with the program's name and, with no hint
    // described, ends at the reason.
    ScopedVariable missing("SDL_VIDEODRIVER", "no-such-display");
    SdlPlatform headless;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(headless.open({}));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("other: no display available (", 0), 0u) << err;
    // The reason's closing bracket must be the last thing on the line, since a hint would come
    // after it.
    EXPECT_EQ(err.substr(err.size() - 2), ")\n") << err;
}

}  // namespace
