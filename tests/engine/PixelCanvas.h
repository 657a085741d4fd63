// Pixel tests: the running scene drawn by the software renderer, read back pixel by pixel
// in design coordinates. Set PLIMZO_TEST_PNG_DIR to also keep every canvas as a PNG.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Geometry.h"
#include "engine/core/Layer.h"
#include "engine/platform/Screenshot.h"
#include "engine/render/Image.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace pixeltest {

// A new image of one colour.
inline std::shared_ptr<engine::Image> solidImage(int w, int h, engine::Color4B c,
                                                 const std::string& name = "solid") {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return std::make_shared<engine::Image>(name, s);
}

// Paints a rectangle of an image's surface (x, y from its top-left corner, as in the file).
inline void paint(engine::Image& image, int x, int y, int w, int h, engine::Color4B c) {
    SDL_Surface* s = image.surface();
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

inline engine::Color4B pixelOf(SDL_Surface* s, int x, int y) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    Uint32 value =
        *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
    engine::Color4B c;
    SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

class Canvas {
public:
    // Draws the running scene at `w` x `h` pixels; `name` names the PNG kept on request.
    Canvas(const std::string& name, int w = 1136, int h = 640)
        : surface_(engine::renderToSurface(w, h, &batches_)) {
        if (!surface_) {
            ADD_FAILURE() << "the scene could not be drawn";
            return;
        }
        scale_ = w / 1136.0;
        visibleHeight_ = engine::Director::get().getVisibleSize().height;
        if (const char* dir = std::getenv("PLIMZO_TEST_PNG_DIR"))
            IMG_SavePNG(surface_, (std::string(dir) + "/" + name + ".png").c_str());
    }
    ~Canvas() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The pixel that holds the design point (x, y).
    engine::Color4B at(double x, double y) const {
        if (!surface_) return {};
        return pixelOf(surface_, static_cast<int>(std::floor(x * scale_)),
                       static_cast<int>(std::floor((visibleHeight_ - y) * scale_)));
    }
    engine::Color4B atPixel(int px, int py) const {
        return surface_ ? pixelOf(surface_, px, py) : engine::Color4B{};
    }
    // Whether the pixel at the design point is other than the black background.
    bool lit(double x, double y) const {
        engine::Color4B c = at(x, y);
        return c.r > 40 || c.g > 40 || c.b > 40;
    }
    int batches() const { return batches_; }
    SDL_Surface* surface() const { return surface_; }

private:
    int batches_ = 0;
    SDL_Surface* surface_;
    double scale_ = 1;
    double visibleHeight_ = 640;
};

// Colour channels within `tolerance` of each other (rounding in the blender).
inline ::testing::AssertionResult near(engine::Color4B got, engine::Color4B want,
                                       int tolerance = 2) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b)) {
        return ::testing::AssertionFailure() << "pixel (" << int(got.r) << "," << int(got.g) << ","
                                             << int(got.b) << ") is not near (" << int(want.r)
                                             << "," << int(want.g) << "," << int(want.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

// A new empty scene, running on the director and entered at time 0, to draw on.
inline std::shared_ptr<engine::Scene> runEmptyScene() {
    auto scene = engine::Node::create<engine::Scene>();
    engine::Director::get().runWithScene(scene);
    engine::Director::get().advanceTo(0);
    return scene;
}

// A fresh engine with an empty scene running.
class SceneTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<engine::Scene> scene;  // the running scene, empty at the start
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
    }
};

}  // namespace pixeltest
