/*
 * Draws the landscape with cairo, each painter working from the back layer to the front. Skylines
 * are plain functions of x, built from peaks or from sines whose periods fit the tile. The same
 * functions shape the filled bands, clip what is painted on them and give the height at which
 * trees, houses and the pagoda stand. Objects near a side edge go through wrapped(), which repeats
 * them one tile away. Their random values are drawn before the repeat, or replayed from a saved
 * seed, so both copies match.
 */
#include "tools/assetgen/Scenery.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Rng.h"
#include "tools/assetgen/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace assetgen {

namespace {

constexpr double kTau = 2 * M_PI;
constexpr double kW = kScreenWidth;

// A band's outline as y over x, filled down to `bottom`.
void profilePath(cairo_t* cr, const std::function<double(double)>& y, double x0, double x1,
                 double bottom) {
    cairo_move_to(cr, x0, bottom);
    // The half pixel of slack keeps rounding from dropping the sample at x1. The span should be a
    // multiple of 2, as -4 to 1140 is, or the last stretch slants to the bottom corner.
    for (double x = x0; x <= x1 + 0.5; x += 2) cairo_line_to(cr, x, y(x));
    cairo_line_to(cr, x1, bottom);
    cairo_close_path(cr);
}

constexpr double kBleed = kBandBleed;

// Draws `draw(x)` at x and again one tile width to either side when it reaches an edge (or
// the bleed beyond it).
void wrapped(double x, double reach, const std::function<void(double)>& draw) {
    // With x = 20 and reach = 50 the left side ends at -30, so a copy goes to 1156. The tests use
    // kBleed, not 0, because an object starting at 3 has a copy starting at 1139, inside the right
    // bleed. `draw` may run more than once, so it must not take numbers from a shared generator.
    draw(x);
    if (x - reach < kBleed) draw(x + kW);
    if (x + reach > kW - kBleed) draw(x - kW);
}

// The puffs stay within about 1.25 times `size` of x, and the base within 1.1 times. The caller's
// reach of 1.4 depends on this.
void cloud(cairo_t* cr, const Palette& pal, double x, double y, double size, Rng& rng) {
    // A size of 80 gives 4 + 2 = 6 puffs. Each takes one random number, so the same seed and size
    // rebuild the same cloud.
    const int puffs = 4 + static_cast<int>(size / 40);
    std::vector<std::array<double, 3>> parts;
    for (int i = 0; i < puffs; ++i) {
        const double t = (i + 0.5) / puffs;
        // The sine makes the middle puffs largest, about half of `size` before jitter, and the
        // outer ones little more than a quarter.
        const double r = size * (0.28 + 0.22 * std::sin(t * M_PI)) * rng.range(0.85, 1.15);
        parts.push_back({x - size + 2 * size * t, y - r * 0.55, r});
    }
    // The shaded underside first, then the lit body a little above it.
    for (int layer = 0; layer < 2; ++layer) {
        // Both layers use the same shapes, so the upward shift leaves a thin rim of shade showing
        // along the bottom.
        const double lift = layer == 0 ? 0 : -size * 0.07;
        for (const auto& p : parts) circle(cr, p[0], p[1] + lift, p[2]);
        roundedRect(cr, x - size - size * 0.1, y - size * 0.3 + lift, size * 2.2, size * 0.3,
                    size * 0.15);
        setColor(cr, pal[layer == 0 ? "cloud.shade" : "cloud.light"]);
        cairo_fill(cr);
    }
}

// One mountain. Its foot is fixed at kPeakFoot, so `top` and `half` alone set how steep the flanks
// are.
struct Peak {
    double x;     // apex, px across the tile
    double top;   // apex height, px from the top
    double half;  // half the width of its foot, px
};

constexpr double kPeakFoot = 470;  // below the ground line, so the feet are never seen

// Peaks in two rows, the back row hazier. Those in `edge` reach over a tile edge and are the
// same in both tiles (drawn again one width away); each tile's own peaks stay clear of the
// edges, so tile 0 and tile 1 join in either order.
struct Range {
    std::vector<Peak> back;
    std::vector<Peak> front;
};

// These peaks cross x = 0 and show at the right edge only through their copies: the one at 60
// spans -130 to 250, and its copy at 1196 starts at 1006.
const Range& edgePeaks() {
    static const Range r{{{0, 230, 230}}, {{60, 320, 190}}};
    return r;
}

// These are drawn without wrapping, so x - half must stay at or above kBleed and x + half at or
// below kW - kBleed. The peak at 930 with half 200 ends at 1130, just inside 1132.
const Range& ownPeaks(int tile) {
    static const Range zero{{{330, 165, 260}, {720, 240, 220}, {930, 205, 200}},
                            {{230, 300, 170}, {540, 275, 210}, {850, 318, 160}}};
    static const Range one{{{290, 250, 210}, {640, 150, 280}, {920, 235, 200}},
                           {{440, 300, 190}, {780, 290, 170}}};
    return tile == 0 ? zero : one;
}

double peakY(const Peak& p, double x) {
    const double d = std::abs(x - p.x) / p.half;
    if (d >= 1) return kPeakFoot;
    // Straight flanks with a slightly rounded top.
    constexpr double kRound = 0.025;
    // At d = 0 the bracket is 0, so the apex lies exactly at `top`. Just inside d = 1 it is about
    // 0.975, so a peak with top 150 reaches y 462 and then steps to 470. That step lies below the
    // ground line at 450.
    return p.top + (kPeakFoot - p.top) * (std::sqrt(d * d + kRound * kRound) - kRound);
}

void peak(cairo_t* cr, const Palette& pal, const Peak& p, bool back) {
    const Color body =
        back ? pal["far.mountain"].mix(pal["sky.horizon"], 0.3) : pal["far.mountain"];
    const Color lit =
        back ? pal["far.mountain.lit"].mix(pal["sky.horizon"], 0.3) : pal["far.mountain.lit"];
    // Adds the silhouette to the current path without painting it, so it can serve both as a fill
    // and later as the clip for the snow.
    auto outline = [&](double from, double to) {
        cairo_move_to(cr, from, kPeakFoot);
        for (double x = from; x <= to; x += 2) cairo_line_to(cr, x, peakY(p, x));
        cairo_line_to(cr, to, kPeakFoot);
        cairo_close_path(cr);
    };
    outline(p.x - p.half, p.x + p.half);
    setColor(cr, body);
    cairo_fill(cr);
    // The face towards the light, on the left, with a crease down the middle.
    cairo_move_to(cr, p.x - p.half, kPeakFoot);
    // Follows the left flank up to the apex. The next two points bend the crease: for x 0, top 230
    // and half 230 it passes (18.4, 338) and meets the foot at -34.5.
    for (double x = p.x - p.half; x <= p.x; x += 2) cairo_line_to(cr, x, peakY(p, x));
    cairo_line_to(cr, p.x + p.half * 0.08, p.top + (kPeakFoot - p.top) * 0.45);
    cairo_line_to(cr, p.x - p.half * 0.15, kPeakFoot);
    cairo_close_path(cr);
    setColor(cr, lit);
    cairo_fill(cr);
    // Snow on the tall ones, its lower edge in zigzags.
    const double capDepth = (290 - p.top) * 0.7;
    // Lower peaks get no snow: top 275 gives a depth of 10.5 and a thin cap, while top 300 gives a
    // negative depth.
    if (capDepth > 10) {
        cairo_save(cr);
        outline(p.x - p.half, p.x + p.half);
        // The zigzag is made slightly wider than the mountain, and this clip trims it to the
        // flanks.
        cairo_clip(cr);
        const double y0 = p.top + capDepth;
        cairo_move_to(cr, p.x - p.half, 0);
        cairo_line_to(cr, p.x + p.half, 0);
        const int teeth = 6;
        // Half the mountain's width at the cap's lower edge, by similar triangles, plus 5%. For
        // top 150 and half 280 the depth is 98, so this is 280 * 98 / 320 * 1.05, about 90.
        const double span = p.half * (capDepth / (kPeakFoot - p.top)) * 1.05;
        cairo_line_to(cr, p.x + span, y0);
        for (int i = teeth; i >= 0; --i) {
            const double x = p.x - span + 2 * span * i / teeth;
            // Runs from right to left. Odd points dip below y0 and even ones rise above it, so
            // both ends turn upwards.
            cairo_line_to(cr, x, y0 + ((i % 2) ? capDepth * 0.22 : -capDepth * 0.12));
        }
        cairo_line_to(cr, p.x - p.half, y0);
        cairo_close_path(cr);
        setColor(cr, pal["far.mountain.snow"]);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// The skyline of a whole tile. y grows downwards, so the smallest value is the highest peak at x.
// Where no peak stands the result is kPeakFoot.
double farProfile(int tile, double x) {
    double y = kPeakFoot;
    for (const Range* r : {&edgePeaks(), &ownPeaks(tile)}) {
        for (const auto* row : {&r->back, &r->front}) {
            for (const Peak& p : *row) {
                // The shifted copies match those that wrapped() draws. Without them the skyline
                // would miss the edge peaks on the right side and in the bleed.
                y = std::min({y, peakY(p, x), peakY({p.x + kW, p.top, p.half}, x),
                              peakY({p.x - kW, p.top, p.half}, x)});
            }
        }
    }
    return y;
}

void pagoda(cairo_t* cr, const Palette& pal, double x, double baseY) {
    const Color c = pal["far.pagoda"];
    setColor(cr, c);
    double y = baseY;
    double width = 46;
    for (int tier = 0; tier < 4; ++tier) {
        cairo_rectangle(cr, x - width * 0.32, y - 18, width * 0.64, 18);
        cairo_fill(cr);
        // The roof with upturned eaves.
        const double roofY = y - 18;
        cairo_move_to(cr, x - width * 0.62, roofY + 2);
        cairo_curve_to(cr, x - width * 0.45, roofY - 2, x - width * 0.3, roofY - 7,
                       x - width * 0.22, roofY - 10);
        cairo_line_to(cr, x + width * 0.22, roofY - 10);
        cairo_curve_to(cr, x + width * 0.3, roofY - 7, x + width * 0.45, roofY - 2,
                       x + width * 0.62, roofY + 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The next tier stands on this roof. Each tier adds 28 px and is 0.82 times as wide, so
        // the widths run 46, 37.7, 30.9, 25.4, and the spire brings the height to 128 px.
        y = roofY - 10;
        width *= 0.82;
    }
    cairo_rectangle(cr, x - 1.5, y - 16, 3, 16);
    cairo_fill(cr);
}

double nearProfile(double x) {
    const double k = kTau / kW;
    // Whole multiples of k make the curve repeat exactly after kW, so changed frequencies must
    // stay whole. The amplitudes add up to 50, which keeps the crest between 345 and 445, above
    // the ground line.
    return 395 - 22 * std::sin(k * x + 0.6) - 14 * std::sin(2 * k * x + 2.1) -
           9 * std::sin(3 * k * x + 0.3) - 5 * std::sin(5 * k * x + 1.4);
}

double nearBackProfile(double x) {
    const double k = kTau / kW;
    // Periodic in the same way, with the crest between 302 and 402.
    return 352 - 26 * std::sin(k * x + 2.4) - 16 * std::sin(2 * k * x + 0.7) -
           8 * std::sin(4 * k * x + 1.9);
}

// `baseY` is the foot of the trunk. The crown reaches at most 0.66 times `size` to the side, so
// callers can pass `size` itself as the reach.
void tree(cairo_t* cr, const Palette& pal, double x, double baseY, double size) {
    roundedRect(cr, x - size * 0.09, baseY - size * 0.7, size * 0.18, size * 0.72, size * 0.05);
    setColor(cr, pal["near.trunk"]);
    cairo_fill(cr);
    const double cy = baseY - size * 0.95;
    circle(cr, x - size * 0.28, cy + size * 0.12, size * 0.36);
    circle(cr, x + size * 0.28, cy + size * 0.1, size * 0.38);
    circle(cr, x, cy - size * 0.18, size * 0.45);
    setColor(cr, pal["near.tree"]);
    cairo_fill(cr);
    circle(cr, x - size * 0.12, cy - size * 0.3, size * 0.22);
    setColor(cr, pal["near.tree.lit"]);
    cairo_fill(cr);
    circle(cr, x + size * 0.3, cy + size * 0.22, size * 0.2);
    setColor(cr, pal["near.tree.dark"]);
    cairo_fill(cr);
}

// The eaves reach 0.72 times `size` to each side, well past the walls, and the walls run 4 px
// below `baseY`.
void house(cairo_t* cr, const Palette& pal, double x, double baseY, double size) {
    const double w = size;
    const double h = size * 0.62;
    cairo_rectangle(cr, x - w / 2, baseY - h, w, h + 4);
    setColor(cr, pal["near.wall"]);
    cairo_fill(cr);
    cairo_rectangle(cr, x + w * 0.2, baseY - h, w * 0.3, h + 4);
    setColor(cr, pal["near.wall.shade"]);
    cairo_fill(cr);
    cairo_rectangle(cr, x - w * 0.28, baseY - h * 0.62, w * 0.2, h * 0.3);
    cairo_rectangle(cr, x + w * 0.02, baseY - h * 0.62, w * 0.14, h * 0.62);
    setColor(cr, pal["near.window"]);
    cairo_fill(cr);
    // A hipped roof with curled eaves.
    const double roofY = baseY - h;
    cairo_move_to(cr, x - w * 0.72, roofY + size * 0.06);
    cairo_curve_to(cr, x - w * 0.55, roofY, x - w * 0.4, roofY - size * 0.1, x - w * 0.28,
                   roofY - size * 0.32);
    cairo_line_to(cr, x + w * 0.28, roofY - size * 0.32);
    cairo_curve_to(cr, x + w * 0.4, roofY - size * 0.1, x + w * 0.55, roofY, x + w * 0.72,
                   roofY + size * 0.06);
    cairo_close_path(cr);
    setColor(cr, pal["near.roof"]);
    cairo_fill(cr);
    cairo_rectangle(cr, x - w * 0.28, roofY - size * 0.36, w * 0.56, size * 0.06);
    setColor(cr, pal["near.roof.dark"]);
    cairo_fill(cr);
}

}  // namespace

void paintSky(cairo_t* cr, const Palette& pal, double width, double height, double horizonY) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, horizonY);
    addOpaqueStop(p, 0, pal["sky.top"]);
    addOpaqueStop(p, 0.55, pal["sky.middle"]);
    addOpaqueStop(p, 1, pal["sky.horizon"]);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source, so the pattern can be released here.
    // Below horizonY the gradient keeps its last colour, since cairo pads gradients by default.
    cairo_pattern_destroy(p);
}

void paintSun(cairo_t* cr, const Palette& pal, double x, double y, double radius) {
    // The glow starts at 0.8 of the radius, under the disc drawn later, so no gap shows at the
    // rim. There its opacity is still about 0.5.
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, radius * 0.8, x, y, radius * 3.2);
    const Color g = pal["sun.glow"];
    cairo_pattern_add_color_stop_rgba(glow, 0, g.r, g.g, g.b, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, g.r, g.g, g.b, 0);
    cairo_set_source(cr, glow);
    circle(cr, x, y, radius * 3.2);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    circle(cr, x, y, radius);
    setColor(cr, pal["sun.core"]);
    cairo_fill(cr);
}

void paintClouds(cairo_t* cr, const Palette& pal, double width, unsigned seed) {
    Rng rng(seed);
    const int count = 7;
    for (int i = 0; i < count; ++i) {
        // Spread evenly across the tile with some jitter, at varied heights and sizes.
        const double x = (i + rng.range(0.1, 0.9)) * width / count;
        const double y = rng.range(70, 250);
        // Higher clouds are larger: the factor is about 1.08 at y 70 and 0.78 at y 250.
        const double size = rng.range(45, 95) * (1.2 - y / 600);
        // The callback restarts from this seed, so a cloud cut by the edge has the same puffs on
        // both sides. It also keeps the main sequence independent of how many copies are drawn.
        const std::uint64_t shapeSeed = rng.next();
        wrapped(x, size * 1.4, [&](double at) {
            Rng shape(shapeSeed);
            cloud(cr, pal, at, y, size, shape);
        });
    }
}

void paintFarBand(cairo_t* cr, const Palette& pal, int tile) {
    const Range& edge = edgePeaks();
    const Range& own = ownPeaks(tile);
    // The whole back row comes first, so that no hazy peak covers one in front.
    for (bool back : {true, false}) {
        for (const Peak& p : back ? edge.back : edge.front) {
            wrapped(p.x, p.half, [&](double at) { peak(cr, pal, {at, p.top, p.half}, back); });
        }
        for (const Peak& p : back ? own.back : own.front) peak(cr, pal, p, back);
    }
    // x 770 lies on the right shoulder of the tile's tallest peak, where the skyline is at about
    // 291. The extra 10 px sinks the base into the slope.
    if (tile == 1) pagoda(cr, pal, 770, farProfile(1, 770) + 10);

    // Haze over the mountains' feet, fading into the hills in front.
    cairo_pattern_t* haze = cairo_pattern_create_linear(0, 340, 0, kGroundLineY);
    const Color f = pal["far.foot"];
    cairo_pattern_add_color_stop_rgba(haze, 0, f.r, f.g, f.b, 0);
    cairo_pattern_add_color_stop_rgba(haze, 1, f.r, f.g, f.b, 0.8);
    cairo_save(cr);
    // Limits the haze to the mountains, so the gaps between peaks stay clear for the sky. Its
    // opacity grows from 0 at y 340 through 0.4 at 395 to 0.8 at the ground line.
    profilePath(
        cr, [tile](double x) { return farProfile(tile, x); }, -kBleed, kW + kBleed, kScreenHeight);
    cairo_clip(cr);
    cairo_rectangle(cr, -kBleed, 340, kW + 2 * kBleed, kScreenHeight - 340);
    cairo_set_source(cr, haze);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(haze);
    // Below the feet of the peaks, down to the tile's bottom, for taller screens' sake.
    cairo_rectangle(cr, -kBleed, kPeakFoot - 1, kW + 2 * kBleed, kScreenHeight - kPeakFoot + 1);
    setColor(cr, f);
    cairo_fill(cr);
}

void paintNearBand(cairo_t* cr, const Palette& pal) {
    profilePath(cr, nearBackProfile, -kBleed, kW + kBleed, kScreenHeight);
    setColor(cr, pal["near.hill.back"]);
    cairo_fill(cr);
    // Trees on the far hill, smaller.
    Rng rng(0x7EE5);
    for (int i = 0; i < 9; ++i) {
        const double x = (i + rng.range(0.2, 0.8)) * kW / 9;
        const double size = rng.range(26, 34);
        // The height is taken at `at`, not x. The profile is periodic, so both copies stand
        // equally high, with their feet 6 px inside the hill.
        wrapped(x, size, [&](double at) { tree(cr, pal, at, nearBackProfile(at) + 6, size); });
    }

    profilePath(cr, nearProfile, -kBleed, kW + kBleed, kScreenHeight);
    setColor(cr, pal["near.hill"]);
    cairo_fill(cr);
    cairo_save(cr);
    // The fill above used up the path, so it is built again for the clip.
    profilePath(cr, nearProfile, -kBleed, kW + kBleed, kScreenHeight);
    cairo_clip(cr);
    // A lit ribbon 7 px deep: along the crest to the right, then back along the same curve lower
    // down.
    cairo_move_to(cr, -kBleed, nearProfile(-kBleed));
    for (double x = -kBleed; x <= kW + kBleed; x += 2) cairo_line_to(cr, x, nearProfile(x));
    for (double x = kW + kBleed; x >= -kBleed; x -= 2) cairo_line_to(cr, x, nearProfile(x) + 7);
    cairo_close_path(cr);
    setColor(cr, pal["near.hill.lit"]);
    cairo_fill(cr);
    cairo_restore(cr);

    // Houses and trees on the near hill; a house now and then between groves.
    const double houses[] = {250, 760};
    // Sunk 12 px so that the downhill corner does not float on a slope. Both houses stand far from
    // the edges and need no wrapping.
    for (double hx : houses) house(cr, pal, hx, nearProfile(hx) + 12, 58);
    for (int i = 0; i < 14; ++i) {
        const double x = (i + rng.range(0.15, 0.85)) * kW / 14;
        bool nearHouse = false;
        for (double hx : houses) nearHouse = nearHouse || std::abs(x - hx) < 60;
        // Skipping here also skips the draw for the size, so moving a house changes the trees that
        // follow as well.
        if (nearHouse) continue;
        const double size = rng.range(40, 56);
        wrapped(x, size, [&](double at) { tree(cr, pal, at, nearProfile(at) + 10, size); });
    }
    // The ground tiles stop 10 px above the screen's bottom edge; below the ground line this
    // band carries on in the ground's deepest colour so that strip matches.
    cairo_rectangle(cr, -kBleed, kGroundLineY + 4, kW + 2 * kBleed,
                    kScreenHeight - kGroundLineY - 4);
    setColor(cr, pal["ground.soil.deep"]);
    cairo_fill(cr);
}

void paintGround(cairo_t* cr, const Palette& pal, double width, double height) {
    // Every wave below uses a whole multiple of k, so the strip's left and right ends meet.
    const double k = kTau / width;
    setVerticalGradient(cr, 0, pal["ground.soil"], height, pal["ground.soil.deep"]);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);

    // Strata: wavy darker bands, periodic across the strip.
    for (int band = 0; band < 2; ++band) {
        const double base = 62 + band * 58;
        auto y = [&](double x) {
            return base + 6 * std::sin(k * 3 * x + band) + 3 * std::sin(k * 8 * x + 2 * band);
        };
        cairo_move_to(cr, 0, y(0));
        for (double x = 0; x <= width; x += 4) cairo_line_to(cr, x, y(x));
        // Back along the lower edge, whose own wave makes the band between 11 and 17 px thick.
        for (double x = width; x >= 0; x -= 4)
            cairo_line_to(cr, x, y(x) + 14 + 3 * std::sin(k * 5 * x));
        cairo_close_path(cr);
        setColor(cr, pal["ground.soil.band"]);
        cairo_fill(cr);
    }

    // Stones, each drawn again one width away when it reaches an edge.
    Rng rng(0x570E);
    for (int i = 0; i < 26; ++i) {
        const double x = rng.range(0, width);
        // A stone is at most 9 px tall from its centre, so its top stays at 27 or lower, clear of
        // the grass, which ends by 25.5.
        const double y = rng.range(36, height - 8);
        const double rx = rng.range(5, 12);
        const double ry = rx * rng.range(0.5, 0.75);
        wrapped(x, rx + 2, [&](double at) {
            ellipse(cr, at, y + 1.5, rx, ry);
            setColor(cr, pal["ground.stone.dark"]);
            cairo_fill(cr);
            ellipse(cr, at, y, rx, ry);
            setColor(cr, pal["ground.stone"]);
            cairo_fill(cr);
            ellipse(cr, at - rx * 0.3, y - ry * 0.35, rx * 0.35, ry * 0.25);
            setColor(cr, pal["ground.stone"].lighter(0.35));
            cairo_fill(cr);
        });
    }

    // Grass on top, its lower edge in scallops that repeat a whole number of times.
    auto grassEdge = [&](double x) {
        // The edge varies between 11.5 and 22.5 px. The darker layer uses the same curve 3 px
        // lower and is painted first, leaving a dark rim.
        return 17 + 3.5 * std::sin(k * 48 * x) + 2 * std::sin(k * 11 * x + 1);
    };
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, width, 0);
    for (double x = width; x >= 0; x -= 2) cairo_line_to(cr, x, grassEdge(x) + 3);
    cairo_close_path(cr);
    setColor(cr, pal["ground.grass.dark"]);
    cairo_fill(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, width, 0);
    for (double x = width; x >= 0; x -= 2) cairo_line_to(cr, x, grassEdge(x));
    cairo_close_path(cr);
    setColor(cr, pal["ground.grass"]);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, width, 5);
    setColor(cr, pal["ground.grass.lit"]);
    cairo_fill(cr);
    // Tufts in the grass.
    setColor(cr, pal["ground.grass.dark"]);
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 40; ++i) {
        // The offset comes from a sine, not the generator, so the tufts are fixed. At width 1136
        // they lie between about 10 and 1135, so none needs a copy across the edge.
        const double x = (i + 0.5) * width / 40 + 8 * std::sin(i * 2.3);
        cairo_move_to(cr, x - 4, 13);
        cairo_line_to(cr, x - 2, 8);
        cairo_move_to(cr, x, 13);
        cairo_line_to(cr, x + 1, 6.5);
        cairo_move_to(cr, x + 4, 13);
        cairo_line_to(cr, x + 4.5, 8.5);
    }
    cairo_stroke(cr);
}

void paintShuriken(cairo_t* cr, const Palette& pal, double x, double y, double radius,
                   double turn) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // `turn` is in radians. The gradient is set after this, so its shading turns with the star.
    cairo_rotate(cr, turn);
    cairo_new_path(cr);
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2;
        const double b = a + M_PI / 4;
        const Point tip{radius * std::cos(a), radius * std::sin(a)};
        const Point notch{radius * 0.3 * std::cos(b), radius * 0.3 * std::sin(b)};
        if (i == 0) cairo_move_to(cr, tip.x, tip.y);
        // Each blade has a curved side running in to the notch, at 0.3 of the radius and 45
        // degrees on, and a straight side out to the next tip. The fourth pass ends back at the
        // first tip.
        cairo_curve_to(cr, tip.x * 0.5 + notch.x * 0.3, tip.y * 0.5 + notch.y * 0.3, notch.x,
                       notch.y, notch.x, notch.y);
        const double an = a + M_PI / 2;
        cairo_line_to(cr, radius * std::cos(an), radius * std::sin(an));
    }
    cairo_close_path(cr);
    setVerticalGradient(cr, -radius, pal["steel.light"], radius, pal["steel.dark"]);
    // Keeps the path, since the outline below strokes the same shape.
    cairo_fill_preserve(cr);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, std::max(2.0, radius * 0.08));
    cairo_stroke(cr);
    circle(cr, 0, 0, radius * 0.14);
    fillAndOutline(cr, pal["ink.soft"], pal["ink"], 2);
    cairo_restore(cr);
}

}  // namespace assetgen
