/*
 * Draws a 42-frame looping animation of a floating cloaked figure and packs it into a sprite sheet
 * image with its plist. Each frame is a callback that paints the figure for one frame number. All
 * movement derives from that number through whole cycles per loop, so the last frame leads back
 * into the first; a new motion must do the same.
 */
#include "tools/assetgen/PursuerSheet.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr int kSize = 140;
constexpr int kFrames = 42;

void drawPursuer(cairo_t* cr, const Palette& pal, int frame) {
    // Runs from 0 to 41/42 and never reaches 1, which would repeat frame 0.
    const double phase = static_cast<double>(frame) / kFrames;
    const double a = 2 * M_PI * phase;
    const double bob = 4 * std::sin(a);
    const Color ink = pal["ink"];

    // Wisps of shadow trailing below, drifting down and fading, one after another.
    for (int k = 0; k < 4; ++k) {
        // The wisps are a quarter loop apart, and each has faded out by the time it starts over.
        // At frame 21, k = 3 gives t = 0.25: radius 8.25 and alpha 0.45.
        const double t = std::fmod(phase + k / 4.0, 1.0);
        circle(cr, 48 + 14 * k - 10 * t, 118 + 16 * t, 7 + 5 * t);
        setColor(cr, pal["wraith.cloak.dark"].withAlpha(0.6 * (1 - t)));
        cairo_fill(cr);
    }

    // The wisps above stay outside this shift, so only the figure bobs.
    cairo_save(cr);
    cairo_translate(cr, 0, bob);

    // Blade behind the cloak's sleeve, raised forward; it sways against the bob.
    cairo_save(cr);
    // Moves the origin to the grip, so the blade turns about the hand, between 29 and 39 degrees
    // clockwise.
    cairo_translate(cr, 98, 70);
    cairo_rotate(cr, (34 + 5 * std::sin(a + 0.8)) * M_PI / 180);
    roundedRect(cr, -3, 0, 6, 20, 2);
    fillAndOutline(cr, pal["wraith.handle"], ink, 1.8);
    cairo_move_to(cr, -3, 0);
    cairo_curve_to(cr, -5, -20, -3, -40, 4, -58);
    cairo_curve_to(cr, 4, -40, 4, -20, 3, 0);
    cairo_close_path(cr);
    setVerticalGradient(cr, -58, pal["wraith.blade"], 0, pal["wraith.blade.dark"]);
    cairo_fill_preserve(cr);
    setColor(cr, ink);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    ellipse(cr, 0, 0, 8, 3);
    fillAndOutline(cr, pal["steel.base"], ink, 1.6);
    cairo_restore(cr);

    // The cloak: a bell from the shoulders to a ragged hem whose points flutter.
    std::vector<Point> cloak = {{54, 48}, {90, 46}, {100, 70}, {108, 104}};
    const int tatters = 6;
    for (int k = 0; k <= tatters; ++k) {
        // Seven hem points run from x 108 back to 28. Even ones hang 7 to 17 px below y 104 and
        // odd ones stay within 2 px of it, which makes the ragged edge.
        const double x = 108 - k * (80.0 / tatters);
        const double depth = (k % 2 == 0) ? 12 + 5 * std::sin(2 * a + k) : 2 * std::sin(2 * a + k);
        cloak.push_back({x + 3 * std::sin(a + k * 0.7), 104 + depth});
    }
    cloak.push_back({32, 96});
    cloak.push_back({40, 66});
    // The points must stay in clockwise order around the cloak, or the outline would cross itself.
    smoothClosed(cr, cloak);
    setVerticalGradient(cr, 46, pal["wraith.cloak.lit"], 120, pal["wraith.cloak.dark"]);
    cairo_fill_preserve(cr);
    setColor(cr, ink);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // Folds.
    setColor(cr, pal["wraith.cloak.dark"]);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 62, 62);
    cairo_curve_to(cr, 58, 80, 56, 92, 54, 106);
    cairo_move_to(cr, 80, 62);
    cairo_curve_to(cr, 82, 80, 84, 92, 86, 106);
    cairo_stroke(cr);

    // The sleeve reaching to the blade, and the hand.
    taperedLimb(cr, {78, 60}, {98, 72}, 9, 7);
    fillAndOutline(cr, pal["wraith.cloak"], ink, 2);
    circle(cr, 99, 71, 5);
    fillAndOutline(cr, pal["wraith.hood.inside"], ink, 1.6);

    // The hood, its point trailing behind, and the dark face with burning eyes.
    std::vector<Point> hood = {{50, 30}, {62, 14}, {80, 12}, {94, 24}, {96, 42},
                               {86, 54}, {64, 54}, {54, 46}, {36, 38}};
    smoothClosed(cr, hood);
    fillAndOutline(cr, pal["wraith.cloak"], ink, 2.2);
    ellipse(cr, 82, 36, 11, 13);
    setColor(cr, pal["wraith.hood.inside"]);
    cairo_fill(cr);
    // Pulses four times per loop between 0.5 and 1, so the halo's radius swings from 3.5 to 7 px.
    const double glow = 0.75 + 0.25 * std::sin(4 * a);
    for (double ex : {79.0, 88.0}) {
        cairo_pattern_t* p = cairo_pattern_create_radial(ex, 36, 0.5, ex, 36, 7 * glow);
        const Color g = pal["wraith.eye.glow"];
        cairo_pattern_add_color_stop_rgba(p, 0, g.r, g.g, g.b, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, g.r, g.g, g.b, 0);
        cairo_set_source(cr, p);
        circle(cr, ex, 36, 7 * glow);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        ellipse(cr, ex, 36, 2.6, 1.8);
        setColor(cr, pal["wraith.eye"]);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace

void makePursuerSheet(const JobContext& context) {
    const Palette& pal = context.palette;
    std::vector<SheetFrame> frames;
    for (int i = 0; i < kFrames; ++i) {
        // The frame number is captured by value because the loop variable is gone when buildSheet
        // receives the callbacks.
        frames.push_back({frameName("wushi", i), kSize, kSize,
                          [&pal, i](cairo_t* cr) { drawPursuer(cr, pal, i); }});
    }
    const SheetFiles files = buildSheet("wushi.png", frames);
    context.out.write("gameui/wushi.png", files.png);
    context.out.write("gameui/wushi.plist", files.plist);
}

}  // namespace assetgen
