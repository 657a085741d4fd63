// The run's scrolling bands drawn as the screen shows them: the two tiles of a band join
// without a line of the sky between them, wherever they stand to a fraction of a pixel and
// however far a wrap has left one from a screen width behind the other.
#include "engine/core/Sprite.h"
#include "tests/engine/PixelCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

struct Band {
    const char* name;
    const char* left;   // the image of the tile on the left of the seam
    const char* right;  // the image of the tile that follows it
};

constexpr Band kBands[] = {{"clouds", "gameui/cloud.png", "gameui/cloud.png"},
                           {"far", "gameui/back21.png", "gameui/back22.png"},
                           {"far", "gameui/back22.png", "gameui/back21.png"},
                           {"near", "gameui/back1.png", "gameui/back1.png"}};

// Where the right tile stands beyond one screen width from the left one: a wrap drops what a
// tile went past the edge, so it comes back up to one band step (2.56 px for the near band at
// the runner's highest speed) too far or too near.
constexpr double kAhead[] = {-2.5, -0.64, 0, 0.4, 0.96, 2.5};

constexpr engine::Color4B kBackdrops[] = {{255, 0, 255, 255}, {0, 255, 0, 255}};

// How much of the backdrop shows through each pixel of one row band of columns, 0 (none) to
// 1 (all): the same pair drawn over two backdrops differs by that share of their difference.
struct SeeThrough {
    int x0, width, height;
    std::vector<double> share;  // rows top down
    double at(int x, int y) const { return share[static_cast<size_t>(y) * width + (x - x0)]; }
};

class BandSeamTest : public pixeltest::SceneTest {
protected:
    SeeThrough drawPair(const Band& band, double leftX, double ahead, int x0, int width) {
        std::vector<engine::Color4B> shots[2];
        for (int k = 0; k < 2; ++k) {
            scene->removeAllChildren();
            scene->addChild(std::make_shared<engine::ColorLayer>(kBackdrops[k]));
            auto left = engine::Sprite::create(band.left);
            auto right = engine::Sprite::create(band.right);
            left->setPosition(leftX, 320);
            right->setPosition(leftX + 1136 + ahead, 320);
            scene->addChild(left);
            scene->addChild(right);
            pixeltest::Canvas canvas(std::string("band-seam-") + band.name);
            for (int y = 0; y < 640; ++y) {
                for (int x = x0; x < x0 + width; ++x) shots[k].push_back(canvas.atPixel(x, y));
            }
        }
        SeeThrough s{x0, width, 640, {}};
        for (size_t i = 0; i < shots[0].size(); ++i) {
            // Magenta and green differ by 255 in every channel.
            const double d = std::abs(shots[0][i].r - shots[1][i].r) +
                             std::abs(shots[0][i].g - shots[1][i].g) +
                             std::abs(shots[0][i].b - shots[1][i].b);
            s.share.push_back(d / (3 * 255.0));
        }
        return s;
    }
};

// A seam is a column through which the backdrop shows clearly more than through the columns
// either side of it, beyond the widest gap a wrap can leave, in row after row; the pictures'
// own outlines do that in a few rows at most.
TEST_F(BandSeamTest, TilesJoinWithoutALineAtEverySubPixelOffset) {
    constexpr double kMoreThanNeighbours = 0.2;
    constexpr int kMostRows = 4;
    for (const Band& band : kBands) {
        ASSERT_TRUE(engine::Sprite::create(band.left)) << band.left;
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double leftX = 0.25 * quarter + 0.1;  // the seam near screen x 568
            for (double ahead : kAhead) {
                const int seam = static_cast<int>(std::floor(leftX + 568));
                const SeeThrough s = drawPair(band, leftX, ahead, seam - 12, 25);
                for (int x = seam - 6; x <= seam + 6; ++x) {
                    int rows = 0;
                    for (int y = 0; y < s.height; ++y) {
                        const double around = std::max(s.at(x - 4, y), s.at(x + 4, y));
                        rows += s.at(x, y) > around + kMoreThanNeighbours;
                    }
                    EXPECT_LE(rows, kMostRows) << band.left << " then " << band.right << " at x "
                                               << leftX << ", the right tile " << ahead
                                               << " px beyond a width: a line at column " << x;
                }
            }
        }
    }
}

}  // namespace
