// Sheet descriptions into the frame cache; bad files give one line and nothing breaks.
#include "TestSupport.h"

#include "engine/action/Animate.h"
#include "engine/core/Assets.h"
#include "engine/core/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

using namespace engine;

namespace {

// Loads sheet descriptions from real files in a scratch folder and checks what the caches,
// sprites, name patterns and asset lookup make of them. A typical test writes a plist, loads it by
// bare name together with a shared sheet image, then compares the returned frame count, the stored
// frames and the exact console lines. The frame and image caches are static and outlive a test, so
// they are cleared before and after each one. A console capture has to exist before the call whose
// lines it counts.
class SpriteFrameCacheTest : public testsupport::EngineTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        dir = testsupport::makeAssetFolder("sheets");
        // The 64 x 32 sheet holds both frames of kSheet: run0000 ends at x 30, and run0001 starts
        // at x 32 and fits whether its 20 x 30 area lies upright or turned.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
        IMG_SavePNG(s, (dir / "sheet.png").c_str());
        SDL_FreeSurface(s);
        SpriteFrameCache::clear();
        ImageCache::clear();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        SpriteFrameCache::clear();
        ImageCache::clear();
        EngineTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test loads it. Writing the same name again replaces the old content.
        std::ofstream(dir / name) << text;
    }
};

// run0001 has spaces inside its lists, a turned frame and a source size (34 x 24) unlike its
// rectangle (20 x 30), so a mix-up of the two sizes shows.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>run0000</key><dict>
      <key>frame</key><string>{{0,0},{30,20}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{30,20}</string>
    </dict>
    <key>run0001</key><dict>
      <key>frame</key><string>{{32, 0}, {20, 30}}</string>
      <key>offset</key><string>{1,-1}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{34,24}</string>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer></dict>
</dict></plist>)";

TEST_F(SpriteFrameCacheTest, FramesAreFoundByNameAndSizeTheSprite) {
    write("sheet.plist", kSheet);
    EXPECT_EQ(SpriteFrameCache::addSpriteFrames("sheet.plist", "sheet.png"), 2);
    auto f = SpriteFrameCache::get("run0001");
    EXPECT_TRUE(f->rotated);
    EXPECT_EQ(f->rect, (Rect{32, 0, 20, 30}));
    EXPECT_EQ(f->offset, (Vec2{1, -1}));
    // 64 is the width of the whole sheet, not of the 20-wide frame: a frame refers to the full
    // image and keeps its own rectangle.
    EXPECT_EQ(f->image->width(), 64);
    auto sprite = Sprite::createWithSpriteFrameName("run0000");
    EXPECT_EQ(sprite->getContentSize(), (Size{30, 20}));
    sprite->setSpriteFrame("run0001");  // the content size follows the frame on show
    // The size comes from sourceSize, not from the 20 x 30 rectangle.
    EXPECT_EQ(sprite->getContentSize(), (Size{34, 24}));
}

TEST_F(SpriteFrameCacheTest, MissingOrDamagedFilesGiveOneLineAndAnEmptyFrame) {
    // The tags are left open, so this fails as XML; the next file is well formed and fails only
    // for lack of a frames entry.
    write("broken.plist", "<plist><dict><key>frames</key><dict>");
    write("noframes.plist",
          "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>");
    struct Case {
        const char* plist;
        const char* line;
    } cases[] = {
        {"absent.plist", "asset not found: absent.plist"},
        {"broken.plist", "sheet description is not valid XML: broken.plist"},
        {"noframes.plist", "sheet description has no frames: noframes.plist"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the count at exactly one line.
        testsupport::ConsoleCapture console;
        EXPECT_EQ(SpriteFrameCache::addSpriteFrames(c.plist, "sheet.png"), 0);
        // ASSERT leaves the test here if nothing was printed, because lines[0] below would then
        // not exist.
        ASSERT_EQ(console.lines.size(), 1u) << c.plist;
        EXPECT_EQ(console.lines[0], c.line);
    }
    testsupport::ConsoleCapture console;
    // A missing frame still yields a usable sprite, of size zero when no size was announced for
    // its name.
    auto sprite = Sprite::createWithSpriteFrameName("nothing0000");
    EXPECT_EQ(sprite->getContentSize(), (Size{0, 0}));
    EXPECT_EQ(console.lines, std::vector<std::string>{"sprite frame not found: nothing0000"});
}

// A sheet whose one frame has `field` set to `value` (the others as in a good sheet).
std::string sheetWith(const std::string& field, const std::string& value) {
    std::map<std::string, std::string> fields = {
        {"frame", "{{0,0},{30,20}}"}, {"offset", "{0,0}"}, {"sourceSize", "{30,20}"}};
    // Replaces just the one field, so a failure can be traced to that value alone.
    fields[field] = value;
    // good0000 stands before the bad frame, to show that a later error also discards frames
    // already read. It has only a rectangle, so offset and sourceSize are optional.
    std::string text =
        "<plist version=\"1.0\"><dict><key>frames</key><dict><key>good0000</key><dict><key>"
        "frame</key><string>{{0,0},{4,4}}</string></dict><key>bad0000</key><dict>";
    for (const auto& [key, v] : fields) text += "<key>" + key + "</key><string>" + v + "</string>";
    return text + "</dict></dict></dict></plist>";
}

TEST_F(SpriteFrameCacheTest, AMalformedNumberEndsTheSheetWithOneLine) {
    // The cases cover signs and points without digits, too many or too few numbers, a value too
    // large for a double (1e400), nan and hexadecimal forms that strtod would accept, a negative
    // width, and text after the closing brace.
    const std::pair<const char*, const char*> cases[] = {
        {"frame", "{{-,0},{30,20}}"},  {"frame", "{{.,0},{30,20}}"},
        {"offset", "{-,.}"},           {"sourceSize", "{30,-}"},
        {"sourceSize", "{.}"},         {"frame", "{{0,0},{30,20},{1,1}}"},
        {"frame", "{{0,0},{30}}"},     {"frame", "{{0,0},{1e400,20}}"},
        {"frame", "{{0,0},{nan,20}}"}, {"frame", "{{0,0},{0x10,20}}"},
        {"frame", "{{0,0},{-30,20}}"}, {"offset", "{1,2,3}"},
        {"offset", "{a,b}"},           {"sourceSize", "{30,20}}{-"},
    };
    for (const auto& [field, value] : cases) {
        SCOPED_TRACE(std::string(field) + " " + value);
        // Without this, a frame left by an earlier case could satisfy or spoil the has() check
        // below.
        SpriteFrameCache::clear();
        write("bad.plist", sheetWith(field, value));
        testsupport::ConsoleCapture console;
        EXPECT_EQ(SpriteFrameCache::addSpriteFrames("bad.plist", "sheet.png"), 0);
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0], std::string("sheet description is damaged (frame bad0000: ") +
                                        field + " is not a list of numbers): bad.plist");
        // Loading is all or nothing: the sound first frame must not stay behind.
        EXPECT_FALSE(SpriteFrameCache::has("good0000"));
    }
    // The same sheet with good numbers loads both frames.
    SpriteFrameCache::clear();
    // Spaces around numbers, fractions and a negative origin are accepted; only a negative size
    // was refused above.
    write("good.plist", sheetWith("frame", "{{ 1.5 , -2 },{ 30 , 20 }}"));
    EXPECT_EQ(SpriteFrameCache::addSpriteFrames("good.plist", "sheet.png"), 2);
    EXPECT_EQ(SpriteFrameCache::get("bad0000")->rect, (Rect{1.5, -2, 30, 20}));
}

TEST_F(SpriteFrameCacheTest, AMissingFrameStandsInAtItsExpectedSizeAndIsReportedOnce) {
    // Sizes are announced by the start of a frame name. "runnerBig0001" also begins with "runner",
    // yet it must get 200 x 220 and not 130 x 150.
    SpriteFrameCache::expectSize("runner", {130, 150});
    SpriteFrameCache::expectSize("runnerBig", {200, 220});
    testsupport::ConsoleCapture console;
    // Three rounds of four lookups make twelve misses but only four lines, one for each distinct
    // name, whether the miss comes from get() or from creating a sprite.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SpriteFrameCache::get("runner0001")->sourceSize, (Size{130, 150}));
        EXPECT_EQ(SpriteFrameCache::get("runnerBig0001")->sourceSize, (Size{200, 220}));
        EXPECT_EQ(SpriteFrameCache::get("other0001")->sourceSize, (Size{0, 0}));
        auto sprite = Sprite::createWithSpriteFrameName("runner0002");
        EXPECT_EQ(sprite->getContentSize(), (Size{130, 150}));
    }
    EXPECT_EQ(console.lines, (std::vector<std::string>{
                                 "sprite frame not found: runner0001",
                                 "sprite frame not found: runnerBig0001",
                                 "sprite frame not found: other0001",
                                 "sprite frame not found: runner0002",
                             }));
}

TEST_F(SpriteFrameCacheTest, FrameNamePatternsTakeOneIndexAndNothingElse) {
    // A null name means the pattern must be refused. The width in %04d is a minimum, so 12345
    // keeps its five digits, and %% is a literal percent sign that doesn't count as the index.
    // Patterns such as %s, %n, a second %04d or * ask for something other than the one integer
    // supplied.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"run%04d", 7, "run0007"},
        {"run%04d", 12345, "run12345"},
        {"run%d", 42, "run42"},
        {"%02dx", 3, "03x"},
        {"100%%run%02d", 5, "100%run05"},
        {"run%s", 1, nullptr},
        {"run%n", 1, nullptr},
        {"run%04d%04d", 1, nullptr},
        {"run", 1, nullptr},
        {"run%", 1, nullptr},
        {"run%x", 1, nullptr},
        {"run%.1000d", 1, nullptr},
        {"run%*d", 1, nullptr},
    };
    for (const auto& [pattern, index, name] : cases) {
        SCOPED_TRACE(pattern);
        auto got = Animate::frameName(pattern, index);
        if (name) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, name);
        } else {
            // The streamed *got is evaluated only when the check fails, which is when a value
            // exists.
            EXPECT_FALSE(got.has_value()) << *got;
        }
    }
    testsupport::ConsoleCapture console;
    // A refused pattern gives an empty list and one line, not frames with wrong names.
    EXPECT_TRUE(Animate::framesFromPattern("run%s%n", 0, 3).empty());
    EXPECT_EQ(console.lines,
              std::vector<std::string>{"frame name pattern has no single %d or %0Nd: run%s%n"});
}

TEST_F(SpriteFrameCacheTest, AssetSearchListTriesFoldersInOrderAfterTheDefaultLocation) {
    auto first = dir / "first";
    auto second = dir / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    std::ofstream(first / "a.txt") << "first";
    std::ofstream(second / "a.txt") << "second";
    std::ofstream(second / "b.txt") << "only second";
    Assets::clearSearchPaths();
    // One folder is added with a trailing slash and one without; both forms must work.
    Assets::addSearchPath(first.string() + "/");
    Assets::addSearchPath(second.string());
    // a.txt is in both folders, so the one added first wins; b.txt is reached only by going on to
    // the second.
    EXPECT_EQ(*Assets::readText("a.txt"), "first");
    EXPECT_EQ(*Assets::readText("b.txt"), "only second");
    EXPECT_FALSE(Assets::resolve("c.txt"));
}

}  // namespace
