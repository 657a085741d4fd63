// Sheet descriptions into the frame cache; bad files give one line and nothing breaks.
#include "TestSupport.h"

#include "engine/core/Assets.h"
#include "engine/core/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

class SpriteFrameCacheTest : public testsupport::EngineTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("plimzo-sheets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Assets::addSearchPath(dir.string());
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
        std::ofstream(dir / name) << text;
    }
};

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
    EXPECT_EQ(f->image->width(), 64);
    auto sprite = Sprite::createWithSpriteFrameName("run0000");
    EXPECT_EQ(sprite->getContentSize(), (Size{30, 20}));
    sprite->setSpriteFrame("run0001");  // the content size follows the frame on show
    EXPECT_EQ(sprite->getContentSize(), (Size{34, 24}));
}

TEST_F(SpriteFrameCacheTest, MissingOrDamagedFilesGiveOneLineAndAnEmptyFrame) {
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
        testsupport::ConsoleCapture console;
        EXPECT_EQ(SpriteFrameCache::addSpriteFrames(c.plist, "sheet.png"), 0);
        ASSERT_EQ(console.lines.size(), 1u) << c.plist;
        EXPECT_EQ(console.lines[0], c.line);
    }
    testsupport::ConsoleCapture console;
    auto sprite = Sprite::createWithSpriteFrameName("nothing0000");
    EXPECT_EQ(sprite->getContentSize(), (Size{0, 0}));
    EXPECT_EQ(console.lines, std::vector<std::string>{"sprite frame not found: nothing0000"});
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
    Assets::addSearchPath(first.string() + "/");
    Assets::addSearchPath(second.string());
    EXPECT_EQ(*Assets::readText("a.txt"), "first");
    EXPECT_EQ(*Assets::readText("b.txt"), "only second");
    EXPECT_FALSE(Assets::resolve("c.txt"));
}

}  // namespace
