/*
 * Draws a looping animation of a skull turning in a flickering flame and writes it as one sheet
 * image with its plist. Every moving part is a function of the frame number alone, so a frame can
 * be drawn by itself and in any order. The flame is painted first in fixed frame coordinates; the
 * skull goes over it in a space of its own that is moved, turned and enlarged.
 */
#include "tools/assetgen/SkullSheet.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr int kSize = 50;
constexpr int kFrames = 23;

void drawSkull(cairo_t* cr, const Palette& pal, int frame) {
    // Dividing by the frame count, not by one less, makes the step from frame 22 back to frame 0
    // as large as any other. The sines below use whole multiples of the angle for the same reason:
    // a fractional one would jump at the loop.
    const double phase = static_cast<double>(frame) / kFrames;
    const double a = 2 * M_PI * phase;
    const Color ink = pal["ink"];

    // The flame streams behind (the shot flies right) and flickers.
    const double flick = 1 + 0.12 * std::sin(3 * a);
    constexpr double kCx = 31;  // the skull sits right of the middle, its flame streams left
    for (int layer = 0; layer < 2; ++layer) {
        // The flicker moves the outer half height between about 15 and 19 px and the inner one
        // between 8.8 and 11.2, so the core stays inside. The inner tail also starts 7 px further
        // right.
        const double w = (layer == 0 ? 17 : 10) * flick;
        const double tail = 1 + layer * 7;
        cairo_move_to(cr, kCx, 25 - w);
        cairo_curve_to(cr, kCx - 12, 25 - w, tail + 8, 21 + 3 * std::sin(2 * a), tail,
                       25 + 2 * std::sin(3 * a));
        cairo_curve_to(cr, tail + 8, 29 + 3 * std::sin(2 * a + 1), kCx - 12, 25 + w, kCx, 25 + w);
        cairo_arc(cr, kCx, 25, w, M_PI / 2, -M_PI / 2);
        cairo_close_path(cr);
        setColor(cr, layer == 0 ? pal["skull.flame"].withAlpha(0.55)
                                : pal["skull.flame.core"].withAlpha(0.6));
        cairo_fill(cr);
    }

    // The skull turns once per cycle about its middle.
    cairo_save(cr);
    // From here the origin is the skull's centre, so the turn does not shift it. Before its
    // outline the shape reaches about 16 px from that point at any angle, so its right side stays
    // near x 47 in the 50 px frame.
    cairo_translate(cr, kCx, 25);
    cairo_rotate(cr, a);
    cairo_scale(cr, 1.2, 1.2);  // the shot's box is the whole frame: fill much of it
    // The jaw comes before the round skull, which covers its upper part; the tooth lines then run
    // from the circle's lower edge at y 9 to the jaw's bottom at y 13.
    roundedRect(cr, -6.5, 4, 13, 9, 3);
    fillAndOutline(cr, pal["skull.bone.shade"], ink, 1.6);
    circle(cr, 0, -2, 11);
    fillAndOutline(cr, pal["skull.bone"], ink, 1.8);
    setColor(cr, ink);
    cairo_set_line_width(cr, 1.2);
    for (double x : {-3.0, 0.0, 3.0}) {
        cairo_move_to(cr, x, 9);
        cairo_line_to(cr, x, 13);
    }
    cairo_stroke(cr);
    for (double ex : {-4.5, 4.5}) {
        ellipse(cr, ex, -1, 3.6, 4);
        setColor(cr, pal["skull.socket"]);
        cairo_fill(cr);
        circle(cr, ex, -0.5, 1.4);
        setColor(cr, pal["skull.flame"]);
        cairo_fill(cr);
    }
    polygon(cr, {{0, 3}, {-1.8, 6.5}, {1.8, 6.5}});
    setColor(cr, pal["skull.socket"]);
    cairo_fill(cr);
    ellipse(cr, -4, -8, 3, 1.6);
    setColor(cr, pal["sparkle"].withAlpha(0.7));
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void makeSkullSheet(const JobContext& context) {
    const Palette& pal = context.palette;
    std::vector<SheetFrame> frames;
    for (int i = 0; i < kFrames; ++i) {
        // The closure copies i because the loop counter is gone when buildSheet gets the frames;
        // the palette belongs to the context, which outlives them.
        frames.push_back({frameName("kulou", i), kSize, kSize,
                          [&pal, i](cairo_t* cr) { drawSkull(cr, pal, i); }});
    }
    const SheetFiles files = buildSheet("kulou.png", frames);
    context.out.write("gameui/kulou.png", files.png);
    context.out.write("gameui/kulou.plist", files.plist);
}

}  // namespace assetgen
