/*
 * Paints six prop images with cairo and writes each as a PNG under gameui/. Every prop has its own
 * function that draws on a fresh canvas, back to front because later shapes cover earlier ones,
 * and returns the encoded bytes. Colours come from the palette by name, and a missing name throws
 * out of the whole job. Coordinates are pixels with y pointing down.
 */
#include "tools/assetgen/PropImages.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Shapes.h"

#include <cmath>

namespace assetgen {

namespace {

// A four-pointed glint.
void sparkle(cairo_t* cr, const Palette& pal, double x, double y, double size) {
    // Both control points of each curve sit at the same spot near the centre, which pulls the
    // sides inwards and leaves four thin points. The size is the distance from centre to tip, so
    // size 6 at (31, 16) spans 25 to 37 across.
    cairo_move_to(cr, x, y - size);
    cairo_curve_to(cr, x + size * 0.12, y - size * 0.12, x + size * 0.12, y - size * 0.12, x + size,
                   y);
    cairo_curve_to(cr, x + size * 0.12, y + size * 0.12, x + size * 0.12, y + size * 0.12, x,
                   y + size);
    cairo_curve_to(cr, x - size * 0.12, y + size * 0.12, x - size * 0.12, y + size * 0.12, x - size,
                   y);
    cairo_curve_to(cr, x - size * 0.12, y - size * 0.12, x - size * 0.12, y - size * 0.12, x,
                   y - size);
    cairo_close_path(cr);
    setColor(cr, pal["sparkle"]);
    cairo_fill(cr);
}

// One tooth: a lit left face and a shaded right face meeting under the tip.
void tooth(cairo_t* cr, const Palette& pal, double left, double right, double tipX, double tipY,
           double base) {
    const Color ink = pal["ink"];
    // The two faces share the vertical line under the tip, so an off-centre tip makes them
    // unequal: left 5, tip 16 and right 29 give a lit face 11 px wide and a shaded one of 13.
    const double mid = tipX;
    polygon(cr, {{left, base}, {tipX, tipY}, {mid, base}});
    setVerticalGradient(cr, tipY, pal["steel.light"], base, pal["steel"]);
    cairo_fill(cr);
    polygon(cr, {{mid, base}, {tipX, tipY}, {right, base}});
    setVerticalGradient(cr, tipY, pal["steel"], base, pal["steel.dark"]);
    cairo_fill(cr);
    polygon(cr, {{left, base}, {tipX, tipY}, {right, base}});
    setColor(cr, ink);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Shine along the lit edge.
    cairo_move_to(cr, left + (tipX - left) * 0.25 + 1.5, base - (base - tipY) * 0.25);
    // The line follows the left edge from 25% to 80% of its height, nudged right to stay inside
    // the ink. For the tallest tooth it runs from (24.75, 39.75) to (33.4, 12.8).
    cairo_line_to(cr, left + (tipX - left) * 0.8 + 0.8, base - (base - tipY) * 0.8);
    setColor(cr, pal["sparkle"].withAlpha(0.8));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// 60 x 60 with its base on the bottom edge: the spike's box reaches from the bottom edge to
// 5 px below the top and from 25 px to 55 px across, so the tallest tooth stands there.
std::string spine(const Palette& pal) {
    Canvas c(60, 60);
    cairo_t* cr = c.cr();
    tooth(cr, pal, 5, 29, 16, 22, 52);
    tooth(cr, pal, 34, 58, 48, 18, 52);
    // Drawn after its neighbours because its foot, 19 to 51, overlaps both of theirs and must
    // stand in front.
    tooth(cr, pal, 19, 51, 36, 3, 52);
    // The plate starts at y 50 and so hides the teeth's lower outline at 52. Its own outline,
    // centred on y 59 and 2 px wide, just reaches the canvas edge at 60.
    roundedRect(cr, 3, 50, 55, 9, 3);
    setVerticalGradient(cr, 50, pal["steel.base"].lighter(0.2), 59, pal["steel.base"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (double x : {10.0, 30.5, 51.0}) {
        circle(cr, x, 54.5, 1.6);
        setColor(cr, pal["steel"]);
        cairo_fill(cr);
    }
    sparkle(cr, pal, 31, 16, 6);
    return c.png();
}

// A cut gem floating in a soft glow.
std::string item(const Palette& pal) {
    Canvas c(60, 60);
    cairo_t* cr = c.cr();
    // The glow ends at radius 29, inside the 60 px canvas, so no square edge shows. Both stops
    // share one colour and only the alpha falls.
    cairo_pattern_t* glow = cairo_pattern_create_radial(30, 30, 4, 30, 30, 29);
    const Color g = pal["gem.lit"];
    cairo_pattern_add_color_stop_rgba(glow, 0, g.r, g.g, g.b, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, g.r, g.g, g.b, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    // The context keeps its own reference to the source pattern, so this drops only ours.
    cairo_pattern_destroy(glow);

    // The facets share these corners, so moving one point keeps the neighbouring faces joined. The
    // four points at y 25 form the line where the crown meets the lower part.
    const Point tl{18, 14}, tr{42, 14}, l{8, 25}, r{52, 25}, bottom{30, 54};
    const Point ml{22, 25}, mr{38, 25};
    const Color gem = pal["gem"];
    const Color dark = pal["gem.dark"];
    const Color lit = pal["gem.lit"];
    auto facet = [&](std::vector<Point> pts, const Color& col) {
        polygon(cr, pts);
        setColor(cr, col);
        cairo_fill(cr);
    };
    facet({tl, tr, mr, ml}, lit);
    facet({l, tl, ml}, gem);
    facet({tr, r, mr}, gem.darker(0.1));
    facet({l, ml, bottom}, gem);
    facet({ml, mr, bottom}, gem.lighter(0.3));
    facet({mr, r, bottom}, dark);
    polygon(cr, {tl, tr, r, bottom, l});
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1);
    setColor(cr, pal["ink"].withAlpha(0.5));
    cairo_move_to(cr, l.x, l.y);
    cairo_line_to(cr, r.x, r.y);
    cairo_move_to(cr, ml.x, ml.y);
    cairo_line_to(cr, bottom.x, bottom.y);
    cairo_line_to(cr, mr.x, mr.y);
    cairo_stroke(cr);
    sparkle(cr, pal, 22, 18, 5);
    sparkle(cr, pal, 45, 40, 3);
    return c.png();
}

// An iron ball with eight spikes; the rope comes in between the two top spikes.
std::string ball(const Palette& pal) {
    Canvas c(80, 80);
    cairo_t* cr = c.cr();
    const double cx = 40, cy = 40;
    for (int k = 0; k < 8; ++k) {
        // The half step puts spikes at 22.5, 67.5 degrees and so on, which leaves straight up free
        // between the spikes at 247.5 and 292.5. Tips lie 38 px from the centre of an 80 px
        // canvas, leaving room for the outline.
        const double a = (k + 0.5) * M_PI / 4;
        const double spread = 0.28;
        polygon(cr, {{cx + 20 * std::cos(a - spread), cy + 20 * std::sin(a - spread)},
                     {cx + 38 * std::cos(a), cy + 38 * std::sin(a)},
                     {cx + 20 * std::cos(a + spread), cy + 20 * std::sin(a + spread)}});
        // The gradient starts at the ball's centre, so a spike is already about 23 / 37 = 62% of
        // the way to the lighter steel where it leaves the body.
        cairo_pattern_t* p =
            cairo_pattern_create_linear(cx, cy, cx + 37 * std::cos(a), cy + 37 * std::sin(a));
        addOpaqueStop(p, 0, pal["steel.dark"]);
        addOpaqueStop(p, 1, pal["steel"]);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        setColor(cr, pal["ink"]);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Drawn over the spikes: its radius of 23 hides their base corners, which lie at radius 20.
    circle(cr, cx, cy, 23);
    // The small inner circle is shifted up and left to place the highlight there.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - 8, cy - 9, 2, cx, cy, 24);
    addOpaqueStop(body, 0, pal["iron.lit"]);
    addOpaqueStop(body, 0.55, pal["iron"]);
    addOpaqueStop(body, 1, pal["iron.dark"]);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    ellipse(cr, cx - 9, cy - 11, 6, 3.5);
    setColor(cr, pal["sparkle"].withAlpha(0.6));
    cairo_fill(cr);
    return c.png();
}

// 8 x 200 rope, hung by its top middle: twisted strands as slanted bands.
std::string line(const Palette& pal) {
    Canvas c(8, 200);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 1, 0, 6, 200);
    setColor(cr, pal["rope"]);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_rectangle(cr, 1, 0, 6, 200);
    cairo_clip(cr);
    setColor(cr, pal["rope.dark"]);
    // Each band is 2.5 px high and rises 5 px to the right, repeating every 7 px. Starting above
    // the image and running to y 202 keeps the pattern going at both ends: the last band still
    // shows at 197 to 199.5 on the right side.
    for (double y = -8; y < 208; y += 7) {
        polygon(cr, {{1, y}, {7, y - 5}, {7, y - 2.5}, {1, y + 2.5}});
    }
    // The loop only gathers bands into one path; this single fill paints them all.
    cairo_fill(cr);
    // Lifts the clip before the outline, whose outer half lies outside the rope's rectangle and
    // would be cut off. The rectangle is added again because clipping used up the path.
    cairo_restore(cr);
    cairo_rectangle(cr, 1, 0, 6, 200);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    return c.png();
}

// 40 x 140 post: a wooden beam with a metal cap, and the iron ring the rope hangs from.
std::string post(const Palette& pal) {
    Canvas c(40, 140);
    cairo_t* cr = c.cr();
    roundedRect(cr, 10, 6, 20, 118, 3);
    setColor(cr, pal["wood"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 24, 8, 5, 114);
    setColor(cr, pal["wood.dark"].withAlpha(0.6));
    cairo_fill(cr);
    cairo_rectangle(cr, 12, 8, 3, 114);
    setColor(cr, pal["wood.lit"]);
    cairo_fill(cr);
    setColor(cr, pal["wood.dark"]);
    cairo_set_line_width(cr, 1.2);
    for (double y : {30.0, 58.0, 90.0}) {
        cairo_move_to(cr, 16, y);
        cairo_curve_to(cr, 18, y + 6, 22, y + 6, 23, y + 12);
    }
    cairo_stroke(cr);
    roundedRect(cr, 5, 2, 30, 12, 3);
    fillAndOutline(cr, pal["steel.base"], pal["ink"], 2);
    roundedRect(cr, 7, 110, 26, 10, 3);
    fillAndOutline(cr, pal["steel.base"], pal["ink"], 2);
    circle(cr, 20, 128, 7);
    // The same circle is stroked twice, 6 px of ink and then 3 px of steel, which leaves 1.5 px of
    // ink on both sides of the metal. The preserved path makes the second stroke possible.
    cairo_set_line_width(cr, 6);
    setColor(cr, pal["ink"]);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 3);
    setColor(cr, pal["steel"]);
    cairo_stroke(cr);
    return c.png();
}

// 30 x 160 spear, point up: a steel leaf blade, a red tassel and a wooden shaft.
std::string spear(const Palette& pal) {
    Canvas c(30, 160);
    cairo_t* cr = c.cr();
    // Tassel strands behind the shaft.
    setColor(cr, pal["tassel"]);
    cairo_set_line_width(cr, 2.4);
    // Seven strands fan out from one point. The middle one hangs to y 70, while the outermost, at
    // k = 3, ends at (25.8, 67), which rounds off the tassel.
    for (int k = -3; k <= 3; ++k) {
        cairo_move_to(cr, 15, 48);
        cairo_curve_to(cr, 15 + k * 2.2, 55, 15 + k * 3.2, 62, 15 + k * 3.6, 70 - std::abs(k));
    }
    cairo_stroke(cr);
    // The shaft reaches y 162 on a canvas 160 high, so its bottom outline falls outside and the
    // wood runs off the image.
    roundedRect(cr, 12, 46, 6, 116, 2.5);
    fillAndOutline(cr, pal["wood"], pal["ink"], 1.8);
    cairo_rectangle(cr, 13.5, 50, 1.6, 110);
    setColor(cr, pal["wood.lit"]);
    cairo_fill(cr);
    // Blade.
    cairo_move_to(cr, 15, 2);
    cairo_curve_to(cr, 22, 14, 25, 26, 21, 40);
    cairo_line_to(cr, 9, 40);
    cairo_curve_to(cr, 5, 26, 8, 14, 15, 2);
    cairo_close_path(cr);
    setVerticalGradient(cr, 2, pal["steel.light"], 40, pal["steel"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 15, 6);
    cairo_line_to(cr, 15, 38);
    setColor(cr, pal["steel.dark"]);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // Drawn last of the metal parts so that it covers the joint: the blade's flat foot at 40, the
    // shaft's top at 46 and the root of the tassel at 48.
    roundedRect(cr, 9, 40, 12, 8, 2);
    fillAndOutline(cr, pal["steel.base"], pal["ink"], 1.8);
    sparkle(cr, pal, 12, 16, 4);
    return c.png();
}

}  // namespace

// Each image is finished before its write begins, so a failure while drawing leaves that file as
// it was. Files earlier in the list stay written and later ones are not reached.
void makePropImages(const JobContext& context) {
    const Palette& pal = context.palette;
    context.out.write("gameui/spine.png", spine(pal));
    context.out.write("gameui/item1.png", item(pal));
    context.out.write("gameui/ball.png", ball(pal));
    context.out.write("gameui/line.png", line(pal));
    context.out.write("gameui/post.png", post(pal));
    context.out.write("gameui/spear.png", spear(pal));
}

}  // namespace assetgen
