/*
 * Draws a ring of sixteen bars once for each frame, moving the bright bar on by one step each
 * time, and writes the result as a sheet image and its plist. makeSpinnerSheet only queues drawing
 * callbacks; they run inside buildSheet, while the palette they hold by reference is still alive.
 */
#include "tools/assetgen/SpinnerSheet.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr int kSize = 100;
constexpr int kFrames = 16;  // one bar per frame: sixteen frames bring the bright bar round

void drawSpinner(cairo_t* cr, const Palette& pal, int frame) {
    const Color bar = pal["spinner"];
    for (int k = 0; k < kFrames; ++k) {
        // Bars behind the leading one fade out, like a comet's tail.
        const int behind = (frame - k + kFrames) % kFrames;
        // The leading bar has alpha 1.0 and the ninth behind it 0.235; from the tenth on, bars
        // rest at 0.15, so the ring never vanishes.
        const double alpha = behind < 10 ? 1.0 - behind * 0.085 : 0.15;
        // The quarter turn back puts bar 0 at twelve o'clock; image y grows downwards, so rising k
        // runs clockwise.
        const double a = -M_PI / 2 + k * 2 * M_PI / kFrames;
        const double c = std::cos(a);
        const double s = std::sin(a);
        cairo_move_to(cr, 50 + 25 * c, 50 + 25 * s);
        cairo_line_to(cr, 50 + 41 * c, 50 + 41 * s);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColor(cr, pal["ink"].withAlpha(alpha * 0.8));
        cairo_set_line_width(cr, 10);
        // The path is kept so that the 6.5 px colour stroke lies on the 10 px ink stroke, leaving
        // a 1.75 px rim.
        cairo_stroke_preserve(cr);
        setColor(cr, bar.mix(pal["sparkle"], behind == 0 ? 0.4 : 0).withAlpha(alpha));
        cairo_set_line_width(cr, 6.5);
        cairo_stroke(cr);
    }
}

}  // namespace

void makeSpinnerSheet(const JobContext& context) {
    const Palette& pal = context.palette;
    std::vector<SheetFrame> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back({frameName("loading", i), kSize, kSize,
                          [&pal, i](cairo_t* cr) { drawSpinner(cr, pal, i); }});
    }
    const SheetFiles files = buildSheet("loading.png", frames);
    context.out.write("gameui/loading.png", files.png);
    context.out.write("gameui/loading.plist", files.plist);
}

}  // namespace assetgen
