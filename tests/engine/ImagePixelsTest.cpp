// An image from an asset gives its decoded pixels up once a window's texture holds them: its
// size stays, anything that reads its pixels (another renderer, a screenshot) gets them decoded
// again, and an image that cannot be decoded again stays undrawn with one line.
#include "PixelCanvas.h"
#include "TestSupport.h"

#include "engine/core/Assets.h"
#include "engine/core/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Every pixel of a surface, row by row.
std::vector<uint8_t> bytesOf(SDL_Surface* s) {
    std::vector<uint8_t> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        out.insert(out.end(), row, row + static_cast<ptrdiff_t>(s->w) * 4);
    }
    return out;
}

class ImagePixelsTest : public pixeltest::SceneTest {
public:
    std::filesystem::path dir;

    void SetUp() override {
        SceneTest::SetUp();
        dir = testsupport::makeAssetFolder("image-pixels");
        ImageCache::clear();
    }
    void TearDown() override {
        ImageCache::clear();
        std::filesystem::remove_all(dir);
        SceneTest::TearDown();
    }

    // A w x h PNG: the left half `left`, the right half `right`, with one step of blue on
    // every other pixel, so that a picture decoded again shows any change.
    void writePng(const std::string& name, int w, int h, Color4B left, Color4B right) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) {
                Color4B c = x < w / 2 ? left : right;
                const uint8_t px[4] = {c.r, c.g, static_cast<uint8_t>(c.b ^ ((x + y) % 2)), c.a};
                std::memcpy(row + 4 * x, px, 4);
            }
        }
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).c_str()), 0);
        SDL_FreeSurface(s);
    }

    // A software renderer over a surface of its own: a second renderer beside a window's.
    struct Target {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, 1136, 640, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        Target() = default;
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;
        ~Target() {
            SDL_DestroyRenderer(sdl);
            SDL_FreeSurface(surface);
        }
        Color4B draw(SdlRenderer& renderer, Vec2 at) {
            renderer.beginFrame({1136, 640});
            renderer.clear({0, 0, 0, 255});
            Director::get().draw(renderer);
            renderer.endFrame();
            SDL_RenderFlush(sdl);
            return pixeltest::pixelOf(surface, static_cast<int>(at.x),
                                      static_cast<int>(640 - at.y));
        }
    };
};

TEST_F(ImagePixelsTest, AnAssetImageGivesItsPixelsUpAndDecodesThemAgainWhenAsked) {
    writePng("pair.png", 64, 32, {255, 0, 0, 255}, {0, 255, 0, 255});
    auto image = ImageCache::get("pair.png");
    ASSERT_TRUE(image->isFromAsset());
    const std::vector<uint8_t> decoded = bytesOf(image->surface());

    image->releasePixels();
    EXPECT_FALSE(image->holdsPixels());
    EXPECT_EQ(image->width(), 64);
    EXPECT_EQ(image->height(), 32);
    const uint64_t version = image->version();
    ASSERT_NE(image->surface(), nullptr);
    EXPECT_TRUE(image->holdsPixels());
    EXPECT_EQ(bytesOf(image->surface()), decoded);
    // The same pixels: no renderer has to upload them again.
    EXPECT_EQ(image->version(), version);

    // Images that hold pixels of their own (text, pictures made in memory) keep them.
    auto made = pixeltest::solidImage(8, 8, {1, 2, 3, 255});
    EXPECT_FALSE(made->isFromAsset());
    made->releasePixels();
    EXPECT_TRUE(made->holdsPixels());
    // An asset image given new pixels has nothing to decode them from any more.
    image->replaceSurface(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32));
    EXPECT_FALSE(image->isFromAsset());
    image->releasePixels();
    EXPECT_TRUE(image->holdsPixels());
}

TEST_F(ImagePixelsTest, AnImageThatCannotBeDecodedAgainStaysUndrawnWithOneLine) {
    struct Case {
        const char* name;
        void (*change)(ImagePixelsTest& t);  // what happens to the file meanwhile
        const char* line;                    // the start of the one console line
    };
    const Case cases[] = {
        {"removed", [](ImagePixelsTest& t) { std::filesystem::remove(t.dir / "gone.png"); },
         "image not found: gone.png"},
        {"redrawn at another size",
         [](ImagePixelsTest& t) { t.writePng("gone.png", 10, 10, {}, {}); },
         "image changed its size on disk: gone.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageCache::clear();
        writePng("gone.png", 20, 20, {255, 255, 255, 255}, {255, 255, 255, 255});
        auto image = ImageCache::get("gone.png");
        image->releasePixels();
        c.change(*this);
        testsupport::ConsoleCapture console;
        EXPECT_EQ(image->surface(), nullptr);
        EXPECT_EQ(image->surface(), nullptr);
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0].rfind(c.line, 0), 0u) << console.lines[0];
        // Its size stays: layouts and hit boxes made from it do not move.
        EXPECT_EQ(image->width(), 20);

        // Drawing it shows nothing and says nothing more.
        auto sprite = std::make_shared<Sprite>(SpriteFrame::wholeImage(image));
        sprite->setPosition(568, 320);
        scene->addChild(sprite);
        Target target;
        SdlRenderer renderer(target.sdl);
        EXPECT_TRUE(pixeltest::near(target.draw(renderer, {568, 320}), {0, 0, 0, 255}));
        EXPECT_EQ(console.lines.size(), 1u);
        scene->removeChild(*sprite);
    }
}

TEST_F(ImagePixelsTest, AWindowsRendererFreesThePixelsAndAnotherRendererStillDrawsThem) {
    writePng("pair.png", 200, 100, {255, 0, 0, 255}, {0, 0, 255, 255});
    auto image = ImageCache::get("pair.png");
    auto sprite = std::make_shared<Sprite>(SpriteFrame::wholeImage(image));
    sprite->setPosition(568, 320);
    scene->addChild(sprite);
    const Vec2 left{500, 320}, right{640, 320};

    Target window;
    SdlRenderer windowRenderer(window.sdl);
    windowRenderer.setReleasePixels(true);
    windowRenderer.prepare(*image);
    EXPECT_TRUE(windowRenderer.hasTextureFor(*image));
    EXPECT_FALSE(image->holdsPixels());
    EXPECT_EQ(image->width(), 200);
    EXPECT_TRUE(pixeltest::near(window.draw(windowRenderer, left), {255, 0, 0, 255}));
    // Prepared ahead: its first draw made no texture.
    EXPECT_TRUE(windowRenderer.madeWhileDrawing().empty());

    // A screenshot's renderer beside it needs the pixels: they are decoded again.
    pixeltest::Canvas shot("image-pixels-screenshot");
    EXPECT_TRUE(pixeltest::near(shot.at(left.x, left.y), {255, 0, 0, 255}));
    EXPECT_TRUE(pixeltest::near(shot.at(right.x, right.y), {0, 0, 255, 255}));

    // And the window's renderer draws it on, after making its texture once more.
    EXPECT_TRUE(pixeltest::near(window.draw(windowRenderer, right), {0, 0, 255, 255}));
    EXPECT_TRUE(windowRenderer.hasTextureFor(*image));
    EXPECT_FALSE(image->holdsPixels());

    // A renderer that keeps pixels (the default) leaves them.
    ImageCache::clear();
    auto kept = ImageCache::get("pair.png");
    Target other;
    SdlRenderer keeping(other.sdl);
    keeping.prepare(*kept);
    EXPECT_TRUE(kept->holdsPixels());
}

TEST_F(ImagePixelsTest, AssetImagesDrawnWithoutATextureAreNamed) {
    writePng("late.png", 40, 40, {255, 255, 255, 255}, {255, 255, 255, 255});
    writePng("early.png", 40, 40, {255, 255, 255, 255}, {255, 255, 255, 255});
    auto early = ImageCache::get("early.png");
    for (const char* path : {"early.png", "late.png"}) {
        auto sprite = Sprite::create(path);
        sprite->setPosition(300, 300);
        scene->addChild(sprite);
    }
    // Text and pictures made in memory are the renderer's to upload when they change.
    auto made = std::make_shared<Sprite>(SpriteFrame::wholeImage(pixeltest::solidImage(8, 8, {})));
    scene->addChild(made);
    Target target;
    SdlRenderer renderer(target.sdl);
    renderer.prepare(*early);
    target.draw(renderer, {0, 0});
    target.draw(renderer, {0, 0});
    EXPECT_EQ(renderer.madeWhileDrawing(), std::vector<std::string>{"late.png"});
}

}  // namespace
