#include "tools/assetgen/BeltSheets.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

// 400 x 40: the belt's box is its frame moved 40 px right, and its spike is drawn 190 px
// right of its centre, so the spike stands on the belt's far end. The frame is 40 px high:
// the runner's box (from 5 px above its feet) meets the belt only when the frame is at least
// 14 px tall. The belt is centred 2 px below the ground line, so the ground line crosses
// the frame 18 px from its top: the tread starts just above it and the runner's feet touch it.
constexpr int kWidth = 400;
constexpr int kHeight = 40;
constexpr int kFrames = 8;
constexpr double kPitch = 20;        // px between chevrons and between small rollers
constexpr double kLoopTop = 15;      // top of the belt loop
constexpr double kLoopBottom = 39;   // bottom of the belt loop
constexpr double kPlateTop = 25;     // top of the frame plate inside the loop
constexpr double kPlateBottom = 34;  // bottom of the frame plate

void drawRoller(cairo_t* cr, const Palette& pal, double cx, double cy, double r, double angle,
                int spokes) {
    circle(cr, cx, cy, r);
    fillAndOutline(cr, pal["belt.roller"], pal["ink"], 1.6);
    circle(cr, cx, cy, r * 0.45);
    setColor(cr, pal["belt.roller.dark"]);
    cairo_fill(cr);
    setColor(cr, pal["belt.roller.dark"]);
    cairo_set_line_width(cr, std::max(1.2, r * 0.28));
    for (int k = 0; k < spokes; ++k) {
        const double a = angle + k * 2 * M_PI / spokes;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * 0.85 * std::cos(a), cy + r * 0.85 * std::sin(a));
    }
    cairo_stroke(cr);
}

void drawChevron(cairo_t* cr, double x, double yTop, double yBottom, double width, bool right) {
    const double tip = right ? x + width / 2 : x - width / 2;
    const double back = right ? x - width / 2 : x + width / 2;
    cairo_move_to(cr, back, yTop);
    cairo_line_to(cr, tip, (yTop + yBottom) / 2);
    cairo_line_to(cr, back, yBottom);
}

void drawBelt(cairo_t* cr, const Palette& pal, bool fast, int frame) {
    const double phase = static_cast<double>(frame) / kFrames;
    const double dir = fast ? 1 : -1;  // the tread's top runs this way
    const Color tread = pal[fast ? "belt.fast.tread" : "belt.slow.tread"];
    const Color arrow = pal[fast ? "belt.fast.arrow" : "belt.slow.arrow"];
    const Color arrowLit = pal[fast ? "belt.fast.arrow.lit" : "belt.slow.arrow.lit"];
    const Color ink = pal["ink"];

    // The loop of tread around its two end rollers.
    const double loopHeight = kLoopBottom - kLoopTop;
    roundedRect(cr, 2, kLoopTop, kWidth - 4, loopHeight, loopHeight / 2);
    fillAndOutline(cr, tread, ink, 2.2);

    // Chevrons on the top run, one pitch per cycle: after eight frames each has moved onto
    // the place of its neighbour, so the loop is seamless.
    cairo_save(cr);
    cairo_rectangle(cr, 14, kLoopTop + 1, kWidth - 28, kPlateTop - kLoopTop - 1.5);
    cairo_clip(cr);
    const double shift = dir * phase * kPitch;
    for (double x = -kPitch; x < kWidth + kPitch; x += kPitch) {
        drawChevron(cr, x + shift, kLoopTop + 2.2, kPlateTop - 1.8, 6, fast);
    }
    setColor(cr, arrow);
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, arrowLit);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);

    // Cleats on the bottom run move the other way, as the loop returns.
    cairo_save(cr);
    cairo_rectangle(cr, 14, kPlateBottom + 0.5, kWidth - 28, kLoopBottom - kPlateBottom - 1.5);
    cairo_clip(cr);
    setColor(cr, tread.lighter(0.25));
    cairo_set_line_width(cr, 2);
    for (double x = -kPitch; x < kWidth + kPitch; x += kPitch / 2) {
        cairo_move_to(cr, x - shift, kPlateBottom);
        cairo_line_to(cr, x - shift, kLoopBottom);
    }
    cairo_stroke(cr);
    cairo_restore(cr);

    // A sheen along the top of the tread.
    cairo_move_to(cr, 12, kLoopTop + 1.6);
    cairo_line_to(cr, kWidth - 12, kLoopTop + 1.6);
    setColor(cr, pal["sparkle"].withAlpha(0.35));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // The frame plate with its row of small rollers.
    const double plateHeight = kPlateBottom - kPlateTop;
    roundedRect(cr, 12, kPlateTop, kWidth - 24, plateHeight, plateHeight / 2);
    fillAndOutline(cr, pal["belt.frame"], ink, 1.5);
    cairo_move_to(cr, 16, kPlateTop + 1.5);
    cairo_line_to(cr, kWidth - 16, kPlateTop + 1.5);
    setColor(cr, pal["belt.frame.lit"]);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Rollers turn with the tread: clockwise on screen when the top runs right. A bar has a
    // half-turn symmetry, so an eighth of a half-turn per frame loops after eight frames.
    const double smallTurn = dir * phase * M_PI;
    const double cy = (kPlateTop + kPlateBottom) / 2;
    for (double x = 34; x <= kWidth - 34; x += kPitch)
        drawRoller(cr, pal, x, cy, 3.4, smallTurn, 2);
    // End rollers: three spokes, a third of a turn per cycle.
    const double endTurn = dir * phase * 2 * M_PI / 3;
    const double endY = (kLoopTop + kLoopBottom) / 2;
    drawRoller(cr, pal, 14, endY, 8, endTurn, 3);
    drawRoller(cr, pal, kWidth - 14, endY, 8, endTurn, 3);
}

void writeBelt(const JobContext& context, const std::string& name, bool fast) {
    const Palette& pal = context.palette;
    std::vector<SheetFrame> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back({frameName(name, i), kWidth, kHeight,
                          [&pal, fast, i](cairo_t* cr) { drawBelt(cr, pal, fast, i); }});
    }
    const SheetFiles files = buildSheet(name + ".png", frames);
    context.out.write("gameui/" + name + ".png", files.png);
    context.out.write("gameui/" + name + ".plist", files.plist);
}

}  // namespace

void makeFastBeltSheet(const JobContext& context) {
    writeBelt(context, "jiasu", true);
}
void makeSlowBeltSheet(const JobContext& context) {
    writeBelt(context, "jiansu", false);
}

}  // namespace assetgen
