#include "tools/assetgen/BloodSheets.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Rng.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/SpriteSheet.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// The splash is anchored at the middle of its bottom edge and placed 30 px right of the
// runner's feet and 50 px below them: in the frame, the ground line is 50 px above the
// bottom edge and the runner's body stood a little left of the middle. The frame is large
// (the runner is 150 px high) so that the death reads from across the room: a burst twice
// the runner's width, drops flung higher than the runner jumps, and a wide pool.
constexpr int kSplashSize = 320;
constexpr int kSplashFrames = 9;
constexpr double kGroundY = kSplashSize - 50;
constexpr double kBurstX = kSplashSize / 2.0 - 14;
constexpr double kBurstY = kGroundY - 60;
constexpr double kGravity = 1400;  // px per unit time squared, the splash lasting one unit

struct Drop {
    double vx, vy, radius;
};

std::vector<Drop> makeDrops() {
    Rng rng(0x5A1A5B);
    std::vector<Drop> drops;
    for (int i = 0; i < 44; ++i) {
        // A fan upwards, leaning forward the way the runner was going; every drop lands
        // inside the frame.
        const double angle = rng.range(-165, -15) * M_PI / 180;
        const double speed = rng.range(260, 560);
        drops.push_back(
            {0.42 * speed * std::cos(angle) + 14, speed * std::sin(angle), rng.range(5, 11)});
    }
    return drops;
}

// A ragged round splat of `radius` about (x, y), its rim dark, its body red.
void splat(cairo_t* cr, const Palette& pal, double x, double y, double radius, double squash,
           std::uint64_t seed, double alpha) {
    Rng shape(seed);
    std::vector<Point> outline;
    for (int i = 0; i < 16; ++i) {
        const double a = i * 2 * M_PI / 16;
        const double r = radius * (i % 2 == 0 ? shape.range(0.9, 1.1) : shape.range(0.7, 0.85));
        outline.push_back({x + r * std::cos(a), y + r * std::sin(a) * squash});
    }
    smoothClosed(cr, outline);
    setColor(cr, pal["blood.dark"].withAlpha(alpha));
    cairo_set_line_width(cr, std::max(2.0, radius * 0.12));
    cairo_stroke_preserve(cr);
    setColor(cr, pal["blood"].withAlpha(alpha));
    cairo_fill(cr);
}

void drawSplash(cairo_t* cr, const Palette& pal, int frame) {
    static const std::vector<Drop> drops = makeDrops();
    const double t = static_cast<double>(frame) / (kSplashFrames - 1);
    const Color blood = pal["blood"];
    const Color dark = pal["blood.dark"];
    const Color lit = pal["blood.lit"];

    // The pool spreads on the ground under the body, wider than the runner.
    const double pool = std::sqrt(std::clamp((t - 0.05) / 0.95, 0.0, 1.0));
    if (pool > 0) {
        ellipse(cr, kBurstX + 6, kGroundY + 2, 24 + 110 * pool, 5 + 9 * pool);
        setColor(cr, dark);
        cairo_fill(cr);
        ellipse(cr, kBurstX, kGroundY, 16 + 80 * pool, 3 + 6 * pool);
        setColor(cr, blood);
        cairo_fill(cr);
        ellipse(cr, kBurstX - 20 * pool, kGroundY - 1.5 * pool, 6 + 24 * pool, 1 + 1.5 * pool);
        setColor(cr, lit);
        cairo_fill(cr);
    }

    // The burst: a big ragged blob that swells, with a bright core, then breaks up.
    if (t < 0.6) {
        const double k = t / 0.6;
        const double radius = 46 + 40 * std::sqrt(k);
        const double alpha = k < 0.5 ? 1.0 : 1 - (k - 0.5) * 2 * 0.85;
        splat(cr, pal, kBurstX, kBurstY, radius, 0.9, 0xB1057, alpha);
        circle(cr, kBurstX - radius * 0.2, kBurstY - radius * 0.25, radius * 0.35 * (1 - k * 0.6));
        setColor(cr, lit.withAlpha(0.9 * alpha));
        cairo_fill(cr);
    }

    // Drops fly out, fall, and stay as splats where they meet the ground.
    int serial = 0;
    for (const Drop& d : drops) {
        ++serial;
        const double a = 0.5 * kGravity;
        const double landT =
            (-d.vy + std::sqrt(d.vy * d.vy + 4 * a * (kGroundY - kBurstY))) / (2 * a);
        if (t >= landT) {
            const double age = std::clamp((t - landT) * 5, 0.0, 1.0);
            splat(cr, pal, kBurstX + d.vx * landT, kGroundY, d.radius * (1.4 + 0.8 * age), 0.35,
                  0xD40u + serial, 1.0);
            continue;
        }
        const double x = kBurstX + d.vx * t;
        const double y = kBurstY + d.vy * t + a * t * t;
        const double vy = d.vy + kGravity * t;
        // A drop with a tail pointing back along its path, outlined so it shows on any ground.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, std::atan2(vy, d.vx));
        const double r = d.radius;
        cairo_move_to(cr, -r * 3.2, 0);
        cairo_curve_to(cr, -r * 1.5, -r * 0.5, -r * 0.5, -r, 0, -r);
        cairo_arc(cr, 0, 0, r, -M_PI / 2, M_PI / 2);
        cairo_curve_to(cr, -r * 0.5, r, -r * 1.5, r * 0.5, -r * 3.2, 0);
        cairo_close_path(cr);
        setColor(cr, dark);
        cairo_set_line_width(cr, std::max(1.5, r * 0.25));
        cairo_stroke_preserve(cr);
        setColor(cr, blood);
        cairo_fill(cr);
        circle(cr, r * 0.2, -r * 0.35, r * 0.35);
        setColor(cr, lit);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// A single drop that falls and splats, for the unused blood sheet.
void drawDrop(cairo_t* cr, const Palette& pal, int frame) {
    const Color blood = pal["blood"];
    const Color lit = pal["blood.lit"];
    if (frame < 2) {
        const double y = 18 + frame * 26;
        const double stretch = 1 + frame * 0.35;
        cairo_save(cr);
        cairo_translate(cr, 40, y);
        cairo_scale(cr, 1 / stretch, stretch);
        cairo_move_to(cr, 0, -14);
        cairo_curve_to(cr, 6, -4, 11, 2, 11, 7);
        cairo_curve_to(cr, 11, 14, 5, 18, 0, 18);
        cairo_curve_to(cr, -5, 18, -11, 14, -11, 7);
        cairo_curve_to(cr, -11, 2, -6, -4, 0, -14);
        cairo_close_path(cr);
        setColor(cr, blood);
        cairo_fill(cr);
        circle(cr, -4, 6, 3);
        setColor(cr, lit);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    const double spread = frame == 2 ? 0.7 : 1.0;
    Rng rng(0xD40 + frame);
    std::vector<Point> splat;
    for (int i = 0; i < 16; ++i) {
        const double a = i * 2 * M_PI / 16;
        const double r = 26 * spread * (i % 2 == 0 ? rng.range(0.8, 1.0) : rng.range(0.45, 0.6));
        splat.push_back({40 + r * std::cos(a), 62 + r * std::sin(a) * 0.35});
    }
    smoothClosed(cr, splat);
    setColor(cr, blood);
    cairo_fill(cr);
    ellipse(cr, 34, 60, 8 * spread, 2);
    setColor(cr, lit);
    cairo_fill(cr);
}

template <typename Draw>
void writeSheet(const JobContext& context, const std::string& name, int count, int size,
                Draw draw) {
    const Palette& pal = context.palette;
    std::vector<SheetFrame> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(
            {frameName(name, i), size, size, [&pal, i, draw](cairo_t* cr) { draw(cr, pal, i); }});
    }
    const SheetFiles files = buildSheet(name + ".png", frames);
    context.out.write("gameui/" + name + ".png", files.png);
    context.out.write("gameui/" + name + ".plist", files.plist);
}

}  // namespace

void makeSplashSheet(const JobContext& context) {
    writeSheet(context, "xueyepenjian", kSplashFrames, kSplashSize, drawSplash);
}

void makeBloodSheet(const JobContext& context) {
    writeSheet(context, "xue", 4, 80, drawDrop);
}

}  // namespace assetgen
