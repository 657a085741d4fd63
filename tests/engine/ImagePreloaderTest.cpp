// Images asked for ahead are decoded on the preloader's thread and reach the image cache a
// frame's share at a time: the same images, and the same console lines, as decoding each when
// it is first asked for; asking for one early takes what the thread has, never decodes twice.
#include "TestSupport.h"

#include "engine/core/Assets.h"
#include "engine/render/Image.h"
#include "engine/render/ImagePreloader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// What the cache holds for one path.
struct Seen {
    int width, height;
    uint32_t firstPixel;
};

bool sameImages(const std::map<std::string, Seen>& a, const std::map<std::string, Seen>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [path, seen] : a) {
        auto it = b.find(path);
        if (it == b.end() || it->second.width != seen.width || it->second.height != seen.height ||
            it->second.firstPixel != seen.firstPixel)
            return false;
    }
    return true;
}

class ImagePreloaderTest : public testsupport::EngineTest {
protected:
    std::filesystem::path dir;
    // The asked-for paths: pictures of several sizes, a file that is no image and one that
    // is not there.
    const std::vector<std::string> paths = {"a.png",    "b.png",       "c.png",
                                            "text.png", "missing.png", "d.png"};

    void SetUp() override {
        EngineTest::SetUp();
        dir = testsupport::makeAssetFolder("preload");
        ImageCache::clear();
        int side = 10;
        for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormat(0, side, side / 2, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, static_cast<Uint8>(side), 30, 255));
            IMG_SavePNG(s, (dir / name).c_str());
            SDL_FreeSurface(s);
            side += 90;
        }
        std::ofstream(dir / "text.png") << "not an image at all";
    }
    void TearDown() override {
        ImageCache::setPreloader(nullptr);
        ImageCache::clear();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }

    // What the cache holds for each of the paths.
    std::map<std::string, Seen> cached() const {
        std::map<std::string, Seen> out;
        for (const auto& p : paths) {
            auto image = ImageCache::get(p);
            SDL_Surface* s = image->surface();
            out[p] = {image->width(), image->height(),
                      s ? *static_cast<const uint32_t*>(s->pixels) : 0u};
        }
        return out;
    }
    // Each path decoded as it is asked for, with no preloader: what preloading must match.
    std::pair<std::map<std::string, Seen>, std::vector<std::string>> decodedOnDemand() {
        ImageCache::setPreloader(nullptr);
        ImageCache::clear();
        testsupport::ConsoleCapture console;
        auto images = cached();
        ImageCache::clear();
        return {images, console.lines};
    }
    // Frames of the preloader until it has nothing left (bounded: a stuck one fails).
    static int stepUntilIdle(ImagePreloader& preloader, std::vector<std::string>& ready) {
        int frames = 0;
        while (!preloader.idle() && frames < 5000) {
            preloader.step(std::chrono::microseconds(3000),
                           [&](const Image& image) { ready.push_back(image.name()); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++frames;
        }
        EXPECT_TRUE(preloader.idle());
        return frames;
    }
};

TEST_F(ImagePreloaderTest, PreloadedImagesAreTheImagesAndLinesOfDecodingOnDemand) {
    auto [expected, expectedLines] = decodedOnDemand();
    ASSERT_EQ(expectedLines.size(), 2u);  // the text file and the missing one

    ImagePreloader preloader;
    ImageCache::setPreloader(&preloader);
    EXPECT_TRUE(ImageCache::isPreloading());
    testsupport::ConsoleCapture console;
    ImageCache::preload(paths);
    // Nothing happens before the first frame's share.
    EXPECT_EQ(ImageCache::size(), 0u);
    std::vector<std::string> ready;
    int frames = stepUntilIdle(preloader, ready);
    // Spread over frames: no more than two images are between the files and the cache.
    EXPECT_GT(frames, 2);
    EXPECT_EQ(ImageCache::size(), paths.size());
    // Every decoded image reached the window (the missing file is only an empty image).
    EXPECT_EQ(ready.size(), paths.size() - 1);
    std::vector<std::string> sortedLines = console.lines, sortedExpected = expectedLines;
    std::sort(sortedLines.begin(), sortedLines.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedLines, sortedExpected);
    console.lines.clear();
    EXPECT_TRUE(sameImages(cached(), expected));
    EXPECT_TRUE(console.lines.empty()) << "nothing is decoded again";

    // Paths already cached are not asked for again.
    ImageCache::preload(paths);
    EXPECT_TRUE(preloader.idle());
}

TEST_F(ImagePreloaderTest, AskingEarlyTakesWhatThePreloaderHasAndDecodesNothingTwice) {
    auto [expected, expectedLines] = decodedOnDemand();
    // Asked for at every stage: before any frame, once files are with the thread, later.
    for (int framesFirst : {0, 1, 3}) {
        SCOPED_TRACE(framesFirst);
        ImageCache::clear();
        ImagePreloader preloader;
        ImageCache::setPreloader(&preloader);
        testsupport::ConsoleCapture console;
        ImageCache::preload(paths);
        std::vector<std::string> ready;
        for (int i = 0; i < framesFirst; ++i)
            preloader.step(std::chrono::microseconds(3000),
                           [&](const Image& image) { ready.push_back(image.name()); });
        EXPECT_TRUE(sameImages(cached(), expected));
        EXPECT_TRUE(preloader.idle());
        std::vector<std::string> sortedLines = console.lines, sortedExpected = expectedLines;
        std::sort(sortedLines.begin(), sortedLines.end());
        std::sort(sortedExpected.begin(), sortedExpected.end());
        EXPECT_EQ(sortedLines, sortedExpected) << "each line once";
        ImageCache::setPreloader(nullptr);
    }
}

TEST_F(ImagePreloaderTest, WithoutAPreloaderAskingAheadDoesNothing) {
    EXPECT_FALSE(ImageCache::isPreloading());
    testsupport::ConsoleCapture console;
    ImageCache::preload(paths);
    EXPECT_EQ(ImageCache::size(), 0u);
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(ImagePreloaderTest, APreloaderGoingWithWorkLeftStopsAndFreesIt) {
    {
        ImagePreloader preloader;
        ImageCache::setPreloader(&preloader);
        ImageCache::preload(paths);
        preloader.step(std::chrono::microseconds(3000), [](const Image&) {});
        ImageCache::setPreloader(nullptr);
    }
    // What it had not handed over is decoded when asked for (the sanitizer build checks that
    // nothing it held leaked).
    testsupport::ConsoleCapture console;
    EXPECT_EQ(ImageCache::get("d.png")->width(), 280);
}

}  // namespace
