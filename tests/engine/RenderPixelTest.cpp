// What the renderer puts on screen, read back from the software renderer's pixels: blending,
// anchors, rotation, clipping, batching and texture updates.
#include "PixelCanvas.h"
#include "TestSupport.h"

#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/render/SdlRenderer.h"

#include <cmath>
#include <functional>
#include <numbers>

using namespace engine;
using pixeltest::Canvas;
using pixeltest::near;
using pixeltest::solidImage;

namespace {

constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kGreen{0, 255, 0, 255};

class RenderPixelTest : public pixeltest::SceneTest {
public:
    // Builders for the cases' tables.
    std::shared_ptr<Sprite> sprite(std::shared_ptr<Image> image, Vec2 at) {
        auto s = std::make_shared<Sprite>(SpriteFrame::wholeImage(std::move(image)));
        s->setPosition(at);
        scene->addChild(s);
        return s;
    }
    std::shared_ptr<ColorLayer> fill(Color4B c, Rect r) {
        auto layer = std::make_shared<ColorLayer>(c, Size{r.width, r.height});
        layer->setPosition(r.x, r.y);
        scene->addChild(layer);
        return layer;
    }
};

struct BlendCase {
    const char* name;
    std::function<void(RenderPixelTest&, Scene&)> build;
    Color4B expected;  // at the screen's centre
};

TEST_F(RenderPixelTest, BlendingIsStraightAlpha) {
    const BlendCase cases[] = {
        {"dim layer at alpha 128 over white gives mid grey",
         [](RenderPixelTest& t, Scene&) {
             t.sprite(solidImage(400, 400, kWhite), {568, 320});
             t.fill({0, 0, 0, 128}, {0, 0, 1136, 640});
         },
         {127, 127, 127, 255}},
        {"white sprite at opacity 128 over black gives mid grey",
         [](RenderPixelTest& t, Scene&) {
             t.sprite(solidImage(400, 400, kWhite), {568, 320})->setOpacity(128);
         },
         {128, 128, 128, 255}},
        {"half-transparent pixels of an image blend the same way",
         [](RenderPixelTest& t, Scene&) {
             t.fill(kWhite, {0, 0, 1136, 640});
             t.sprite(solidImage(400, 400, {255, 0, 0, 128}), {568, 320});
         },
         {255, 127, 127, 255}},
        {"the colour of a sprite tints its image",
         [](RenderPixelTest& t, Scene&) {
             t.sprite(solidImage(400, 400, kWhite), {568, 320})->setColor({0, 255, 0});
         },
         kGreen},
        {"a sprite at opacity 0 draws nothing",
         [](RenderPixelTest& t, Scene&) {
             t.sprite(solidImage(400, 400, kWhite), {568, 320})->setOpacity(0);
         },
         kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        c.build(*this, *scene);
        Canvas canvas(std::string("blend-") + c.name);
        EXPECT_TRUE(near(canvas.at(568, 320), c.expected));
    }
}

TEST_F(RenderPixelTest, AnAnchoredSpriteSitsOnItsPosition) {
    struct Case {
        Vec2 anchor;
        Rect box;  // where the 64x32 sprite placed at (300, 200) must land
    };
    const Case cases[] = {
        {{0.5, 0}, {268, 200, 64, 32}},
        {{0, 0}, {300, 200, 64, 32}},
        {{1, 1}, {236, 168, 64, 32}},
        {{0.5, 0.5}, {268, 184, 64, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor (" << c.anchor.x << ", " << c.anchor.y << ")");
        scene->removeAllChildren();
        sprite(solidImage(64, 32, kWhite), {300, 200})->setAnchorPoint(c.anchor);
        Canvas canvas("anchor");
        const Rect& b = c.box;
        // Just inside each edge is lit, just outside is not.
        EXPECT_TRUE(canvas.lit(b.minX() + 0.5, b.minY() + 0.5));
        EXPECT_TRUE(canvas.lit(b.maxX() - 0.5, b.maxY() - 0.5));
        EXPECT_FALSE(canvas.lit(b.minX() - 0.5, b.minY() + 10));
        EXPECT_FALSE(canvas.lit(b.maxX() + 0.5, b.minY() + 10));
        EXPECT_FALSE(canvas.lit(b.minX() + 10, b.minY() - 0.5));
        EXPECT_FALSE(canvas.lit(b.minX() + 10, b.maxY() + 0.5));
    }
}

TEST_F(RenderPixelTest, ARotatedSpritesCornerLandsWhereTheTransformSays) {
    // A blue 100x50 image with a red 10x10 patch in its top-right corner.
    auto image = solidImage(100, 50, kBlue);
    pixeltest::paint(*image, 90, 0, 10, 10, kRed);
    auto s = sprite(image, {500, 300});
    s->setRotation(40);
    s->setScale(1.5);
    Canvas canvas("rotated");

    // The patch's centre is (95, 45) in the sprite, (45, 20) from its anchor; rotated 40°
    // clockwise and scaled 1.5 about (500, 300).
    const double a = 40 * std::numbers::pi / 180;
    const double x = 45 * 1.5, y = 20 * 1.5;
    const Vec2 corner{500 + x * std::cos(a) + y * std::sin(a),
                      300 - x * std::sin(a) + y * std::cos(a)};
    EXPECT_TRUE(near(canvas.at(corner.x, corner.y), kRed));
    EXPECT_NEAR(s->convertToWorldSpace({95, 45}).x, corner.x, 1e-9);
    EXPECT_NEAR(s->convertToWorldSpace({95, 45}).y, corner.y, 1e-9);
    // Where the patch would be without the rotation is the sprite's blue, or background.
    EXPECT_FALSE(near(canvas.at(500 + x, 300 + y), kRed, 60));
    // The opposite corner's centre lands mirrored through the position.
    EXPECT_TRUE(near(canvas.at(1000 - corner.x, 600 - corner.y), kBlue));
}

TEST_F(RenderPixelTest, ASheetFramePackedRotatedDrawsUpright) {
    // A 30x20 frame, left third red, packed 90° clockwise into a 20x30 image: its left edge
    // runs along the packed rectangle's top, so the top 10 rows are red.
    auto packed = solidImage(20, 30, kBlue);
    pixeltest::paint(*packed, 0, 0, 20, 10, kRed);
    auto frame = std::make_shared<SpriteFrame>();
    frame->image = packed;
    frame->rect = {0, 0, 20, 30};
    frame->rotated = true;
    frame->sourceSize = {30, 20};
    auto s = std::make_shared<Sprite>(frame);
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 100);
    s->setScale(4);
    scene->addChild(s);
    Canvas canvas("packed-rotated");
    EXPECT_TRUE(near(canvas.at(100 + 4 * 5, 100 + 4 * 10), kRed));
    EXPECT_TRUE(near(canvas.at(100 + 4 * 25, 100 + 4 * 10), kBlue));
    EXPECT_FALSE(canvas.lit(100 + 4 * 10, 100 + 4 * 21));   // 20 high, not 30
    EXPECT_TRUE(canvas.lit(100 + 4 * 29.5, 100 + 4 * 10));  // 30 wide, not 20
}

// Clips its subtree to its own box, as a scroll view does.
class ClipNode : public Node {
public:
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) const override {
        Rect box = getWorldBox();
        renderer.pushClip(box);
        Node::visit(renderer, parentToWorld);
        renderer.popClip();
    }
};

TEST_F(RenderPixelTest, AClippedViewShowsNothingOutsideItsRectangle) {
    auto outer = std::make_shared<ClipNode>();
    outer->setContentSize({400, 300});
    outer->setPosition(100, 100);  // clips to (100..500, 100..400)
    scene->addChild(outer);
    auto everywhere = std::make_shared<ColorLayer>(kGreen, Size{1136, 640});
    everywhere->setPosition(-100, -100);
    outer->addChild(everywhere);
    auto inner = std::make_shared<ClipNode>();
    inner->setContentSize({400, 100});
    inner->setPosition(300,
                       250);  // (400..800, 350..450) in the world; with outer: (400..500, 350..400)
    outer->addChild(inner);
    auto red = std::make_shared<ColorLayer>(kRed, Size{1136, 640});
    red->setPosition(-400, -350);
    inner->addChild(red);
    // Drawn after the clips are gone: not clipped.
    fill(kBlue, {900, 500, 100, 100});

    Canvas canvas("clip");
    EXPECT_TRUE(near(canvas.at(150, 150), kGreen));
    EXPECT_TRUE(near(canvas.at(499.5, 399.5), kRed));
    EXPECT_TRUE(near(canvas.at(100.5, 100.5), kGreen));
    EXPECT_TRUE(near(canvas.at(450, 375), kRed));
    EXPECT_TRUE(near(canvas.at(420, 340), kGreen));
    for (Vec2 outside : {Vec2{99.5, 200}, Vec2{500.5, 200}, Vec2{300, 99.5}, Vec2{300, 400.5},
                         Vec2{600, 375}, Vec2{450, 420}}) {
        SCOPED_TRACE(testing::Message() << "(" << outside.x << ", " << outside.y << ")");
        EXPECT_FALSE(canvas.lit(outside.x, outside.y));
    }
    EXPECT_TRUE(near(canvas.at(950, 550), kBlue));
}

TEST_F(RenderPixelTest, AClipThatMissesEverythingDrawsNothing) {
    auto clip = std::make_shared<ClipNode>();
    clip->setContentSize({0, 0});
    clip->setPosition(300, 300);
    scene->addChild(clip);
    clip->addChild(std::make_shared<ColorLayer>(kGreen, Size{1136, 640}));
    Canvas canvas("clip-empty");
    EXPECT_FALSE(canvas.lit(300, 300));
    EXPECT_FALSE(canvas.lit(10, 10));
}

TEST_F(RenderPixelTest, ConsecutiveQuadsOfOneTextureAreOneBatch) {
    auto a = solidImage(8, 8, kWhite, "a");
    auto b = solidImage(8, 8, kRed, "b");
    struct Case {
        const char* name;
        std::function<void(RenderPixelTest&)> build;
        int batches;
    };
    const Case cases[] = {
        {"twenty sprites of one image",
         [&](RenderPixelTest& t) {
             for (int i = 0; i < 20; ++i) t.sprite(a, {20.0 + 30 * i, 100})->setRotation(7 * i);
         },
         1},
        {"two images in turn",
         [&](RenderPixelTest& t) {
             for (int i = 0; i < 20; ++i) t.sprite(i % 2 ? b : a, {20.0 + 30 * i, 100});
         },
         20},
        {"a colour fill between two runs of one image",
         [&](RenderPixelTest& t) {
             for (int i = 0; i < 10; ++i) t.sprite(a, {20.0 + 30 * i, 100});
             t.fill({0, 0, 0, 128}, {0, 0, 50, 50});
             for (int i = 0; i < 10; ++i) t.sprite(a, {20.0 + 30 * i, 300});
         },
         3},
        {"fills of different colours in a row",
         [&](RenderPixelTest& t) {
             t.fill(kRed, {0, 0, 50, 50});
             t.fill(kGreen, {100, 0, 50, 50});
             t.fill(kBlue, {200, 0, 50, 50});
         },
         1},
        {"nothing", [](RenderPixelTest&) {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        c.build(*this);
        Canvas canvas(std::string("batch-") + c.name);
        EXPECT_EQ(canvas.batches(), c.batches);
    }
}

TEST_F(RenderPixelTest, FillsInOneBatchKeepTheirOwnColours) {
    fill(kRed, {0, 0, 50, 50});
    fill(kGreen, {100, 0, 50, 50});
    Canvas canvas("fills");
    EXPECT_TRUE(near(canvas.at(25, 25), kRed));
    EXPECT_TRUE(near(canvas.at(125, 25), kGreen));
    EXPECT_FALSE(canvas.lit(75, 25));
}

// One renderer over frames: a texture is made once, and made again when its image changes.
TEST_F(RenderPixelTest, AChangedImageIsUploadedAgain) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1136, 640, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* software = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(software, nullptr);
    auto image = solidImage(100, 100, kRed);
    auto s = sprite(image, {568, 320});
    {
        SdlRenderer renderer(software);
        auto draw = [&] {
            renderer.beginFrame({1136, 640});
            renderer.clear(kBlack);
            Director::get().draw(renderer);
            renderer.endFrame();
            SDL_RenderFlush(software);
            return pixeltest::pixelOf(target, 568, 320);
        };
        EXPECT_TRUE(near(draw(), kRed));
        EXPECT_TRUE(near(draw(), kRed));
        EXPECT_EQ(renderer.textureCount(), 1u);

        // Same size: the texture is updated in place.
        SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(blue, nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
        image->replaceSurface(blue);
        EXPECT_TRUE(near(draw(), kBlue));
        EXPECT_EQ(renderer.textureCount(), 1u);

        // Another size: a new texture replaces the old one.
        SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 50, 50, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(green, nullptr, SDL_MapRGBA(green->format, 0, 255, 0, 255));
        image->replaceSurface(green);
        s->setSpriteFrame(SpriteFrame::wholeImage(image));
        EXPECT_TRUE(near(draw(), kGreen));
        EXPECT_EQ(renderer.textureCount(), 1u);
    }
    // The renderer went first: the image, freed at the end of the test, must not free its
    // texture a second time (the sanitizer build sees it).
    EXPECT_NE(image->backend, nullptr);
    SDL_DestroyRenderer(software);
    SDL_FreeSurface(target);
}

}  // namespace

namespace {

// Screen-sized images (the backdrop and the bands) are the biggest quads of the game: SDL's
// software rasterizer cannot take them whole, so the renderer splits them.
TEST_F(RenderPixelTest, AScreenSizedImageDrawsWholeAndKeepsItsTextureMapping) {
    // Left half red, right half blue, so a wrong split of the texture coordinates shows.
    auto image = solidImage(1136, 640, kRed);
    SDL_Surface* s = image->surface();
    auto* px = static_cast<uint32_t*>(s->pixels);
    uint32_t blue = SDL_MapRGBA(s->format, 0, 0, 255, 255);
    for (int y = 0; y < s->h; ++y) {
        for (int x = s->w / 2; x < s->w; ++x) px[y * (s->pitch / 4) + x] = blue;
    }
    image->replaceSurface(s);
    sprite(image, {568, 320});
    sprite(image, {568 + 1136 - 300, 320});  // reaching past the right edge
    Canvas canvas("screen-sized");
    EXPECT_TRUE(near(canvas.at(100, 320), kRed));
    EXPECT_TRUE(near(canvas.at(500, 600), kRed));
    EXPECT_TRUE(near(canvas.at(700, 20), kBlue));
    EXPECT_TRUE(near(canvas.at(1100, 320), kRed));  // the second image's left half
}

}  // namespace

namespace {

// An image of noise: every texel differs from its neighbours, so a texel taken from one
// row or column over shows.
std::shared_ptr<Image> noiseImage(int w, int h) {
    auto image = solidImage(w, h, kBlack);
    SDL_Surface* s = image->surface();
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] =
                SDL_MapRGBA(s->format, static_cast<uint8_t>(seed >> 24),
                            static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 8), 255);
        }
    }
    image->replaceSurface(s);
    return image;
}

// Upright sprites at one design px per pixel (the game's frames at its design size) show
// their texels one for one, whole images and frames cut out of a sheet alike, wherever
// their corners fall between pixels.
TEST_F(RenderPixelTest, AnUprightSpriteAtItsOwnSizeShowsEveryTexelOnce) {
    auto sheet = noiseImage(227, 131);
    struct Case {
        const char* name;
        Rect frame;       // px of the sheet (y down), or empty for the whole image
        Vec2 bottomLeft;  // design px where the frame's bottom-left corner goes
        Vec2 firstPixel;  // the output pixel (y down) that shows the frame's top-left texel
    };
    const Case cases[] = {
        {"whole image on whole pixels", {}, {100, 200}, {100, 640 - 200 - 131}},
        {"a frame of a sheet on whole pixels", {13, 17, 101, 57}, {400, 100}, {400, 640 - 157}},
        {"a frame at an odd place in the sheet", {151, 93, 76, 38}, {700, 300}, {700, 640 - 338}},
        {"corners just past a pixel's middle", {13, 17, 101, 57}, {40.6, 20.6}, {41, 640 - 78}},
        {"corners just short of it", {13, 17, 101, 57}, {900.4, 400.4}, {900, 640 - 457}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        auto frame = SpriteFrame::wholeImage(sheet);
        if (c.frame.width > 0) {
            frame = std::make_shared<SpriteFrame>(*frame);
            frame->rect = c.frame;
            frame->sourceSize = {c.frame.width, c.frame.height};
        }
        auto s = std::make_shared<Sprite>(frame);
        s->setAnchorPoint({0, 0});
        s->setPosition(c.bottomLeft);
        scene->addChild(s);
        Canvas canvas("texel-exact");
        const Rect r = c.frame.width > 0 ? c.frame : Rect{0, 0, 227, 131};
        int wrong = 0;
        for (int y = 0; y < static_cast<int>(r.height); ++y) {
            for (int x = 0; x < static_cast<int>(r.width); ++x) {
                Color4B want = pixeltest::pixelOf(sheet->surface(), static_cast<int>(r.x) + x,
                                                  static_cast<int>(r.y) + y);
                Color4B got = canvas.atPixel(static_cast<int>(c.firstPixel.x) + x,
                                             static_cast<int>(c.firstPixel.y) + y);
                wrong += got.r != want.r || got.g != want.g || got.b != want.b;
            }
        }
        EXPECT_EQ(wrong, 0) << "of " << r.width * r.height << " texels";
        // Nothing spills over the frame's edges.
        EXPECT_FALSE(canvas.lit(c.bottomLeft.x - 1, c.bottomLeft.y + 5));
        EXPECT_FALSE(canvas.lit(c.bottomLeft.x + 5, c.bottomLeft.y - 1));
        EXPECT_FALSE(canvas.lit(c.bottomLeft.x + r.width + 1, c.bottomLeft.y + 5));
        EXPECT_FALSE(canvas.lit(c.bottomLeft.x + 5, c.bottomLeft.y + r.height + 1));
    }
}

// Sprites that are not upright on screen (mirrored, turned half round) keep their texture
// the right way round.
TEST_F(RenderPixelTest, MirroredAndTurnedSpritesKeepTheirPictureTheRightWayRound) {
    // Blue, with a red patch in the image's top-left corner.
    auto image = solidImage(100, 60, kBlue);
    pixeltest::paint(*image, 0, 0, 20, 20, kRed);
    struct Case {
        const char* name;
        std::function<void(Sprite&)> turn;
        Vec2 red;  // design px where the patch must show, the sprite centred at (500, 300)
    };
    const Case cases[] = {
        {"as it is", [](Sprite&) {}, {460, 320}},
        {"mirrored", [](Sprite& s) { s.setFlippedX(true); }, {540, 320}},
        {"negative x scale", [](Sprite& s) { s.setScaleX(-1); }, {540, 320}},
        {"turned half round", [](Sprite& s) { s.setRotation(180); }, {540, 280}},
        {"turned a quarter", [](Sprite& s) { s.setRotation(90); }, {520, 340}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        auto s = sprite(image, {500, 300});
        c.turn(*s);
        Canvas canvas("turned");
        EXPECT_TRUE(near(canvas.at(c.red.x, c.red.y), kRed));
        EXPECT_TRUE(near(canvas.at(500, 300), kBlue));
    }
}

}  // namespace
