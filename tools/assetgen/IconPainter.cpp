/*
 * Draws small pictograms from shapes whose coordinates are fractions of the icon size, so one set
 * of numbers serves for any size. paintIcon picks a shape by name; the shape builds a path and
 * passes it to inkAndFill for closed areas or strokeTwice for lines. Both helpers lay the ink down
 * first and the fill colour over it, and both leave the path empty for the next part.
 */
#include "tools/assetgen/IconPainter.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Shapes.h"

#include <cmath>

namespace assetgen {

namespace {

// Stroking first lets the fill hide the inner half of the line. At s = 100 the stroke is 7 wide
// and 3.5 stays visible outside the edge.
void inkAndFill(cairo_t* cr, const Color& fill, const Color& ink, double s) {
    setColor(cr, ink);
    cairo_set_line_width(cr, s * 0.07);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

// Outlines an open line by drawing it twice, wide in ink and then narrower in the fill colour.
// With width 7 and s = 100 the ink is 14 wide, which leaves a 3.5 border on each side.
void strokeTwice(cairo_t* cr, const Color& fill, const Color& ink, double width, double s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, ink);
    cairo_set_line_width(cr, width + s * 0.07);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void speaker(cairo_t* cr, double s, const Color& fill, const Color& ink) {
    polygon(cr, {{-0.34 * s, -0.1 * s},
                 {-0.18 * s, -0.1 * s},
                 {0.0, -0.27 * s},
                 {0.0, 0.27 * s},
                 {-0.18 * s, 0.1 * s},
                 {-0.34 * s, 0.1 * s}});
    inkAndFill(cr, fill, ink, s);
    for (int k = 0; k < 2; ++k) {
        const double r = s * (0.14 + 0.13 * k);
        // With no current point, cairo adds no straight line leading to the start of the arc.
        cairo_new_sub_path(cr);
        cairo_arc(cr, s * 0.02, 0, r, -0.8, 0.8);
        strokeTwice(cr, fill, ink, s * 0.07, s);
    }
}

void note(cairo_t* cr, double s, const Color& fill, const Color& ink) {
    // Two quavers joined by a beam.
    cairo_move_to(cr, -0.12 * s, 0.2 * s);
    cairo_line_to(cr, -0.12 * s, -0.22 * s);
    cairo_line_to(cr, 0.24 * s, -0.3 * s);
    cairo_line_to(cr, 0.24 * s, 0.12 * s);
    strokeTwice(cr, fill, ink, s * 0.07, s);
    ellipse(cr, -0.2 * s, 0.21 * s, 0.1 * s, 0.075 * s);
    inkAndFill(cr, fill, ink, s);
    ellipse(cr, 0.16 * s, 0.13 * s, 0.1 * s, 0.075 * s);
    inkAndFill(cr, fill, ink, s);
    // The second beam runs parallel to the first, 0.09 s lower, and is painted last so that it
    // lies over the stems.
    cairo_move_to(cr, -0.12 * s, -0.13 * s);
    cairo_line_to(cr, 0.24 * s, -0.21 * s);
    strokeTwice(cr, fill, ink, s * 0.06, s);
}

void pause(cairo_t* cr, double s, const Color& fill, const Color& ink) {
    roundedRect(cr, -0.2 * s, -0.22 * s, 0.13 * s, 0.44 * s, 0.03 * s);
    roundedRect(cr, 0.07 * s, -0.22 * s, 0.13 * s, 0.44 * s, 0.03 * s);
    inkAndFill(cr, fill, ink, s);
}

// Both strokes share one path, so the ink of both is down before either is filled and no ink line
// cuts through the centre.
void cross(cairo_t* cr, double s, const Color& fill, const Color& ink) {
    cairo_move_to(cr, -0.18 * s, -0.18 * s);
    cairo_line_to(cr, 0.18 * s, 0.18 * s);
    cairo_move_to(cr, 0.18 * s, -0.18 * s);
    cairo_line_to(cr, -0.18 * s, 0.18 * s);
    strokeTwice(cr, fill, ink, s * 0.11, s);
}

// `dir` is 1 for an arrow to the right and -1 for its mirror image.
void arrow(cairo_t* cr, double s, const Color& fill, const Color& ink, double dir) {
    polygon(cr, {{dir * 0.26 * s, 0},
                 {dir * 0.0, -0.24 * s},
                 {dir * 0.0, -0.11 * s},
                 {dir * -0.24 * s, -0.11 * s},
                 {dir * -0.24 * s, 0.11 * s},
                 {dir * 0.0, 0.11 * s},
                 {dir * 0.0, 0.24 * s}});
    inkAndFill(cr, fill, ink, s);
}

}  // namespace

bool paintIcon(cairo_t* cr, const std::string& name, double size, const Color& fill,
               const Color& ink) {
    // The helpers change source, line width, cap and join; the restore on both exits gives the
    // caller's settings back.
    cairo_save(cr);
    if (name == "speaker") {
        speaker(cr, size, fill, ink);
    } else if (name == "note") {
        note(cr, size, fill, ink);
    } else if (name == "pause") {
        pause(cr, size, fill, ink);
    } else if (name == "close") {
        cross(cr, size, fill, ink);
    } else if (name == "next") {
        arrow(cr, size, fill, ink, 1);
    } else if (name == "previous") {
        arrow(cr, size, fill, ink, -1);
    } else {
        cairo_restore(cr);
        return false;
    }
    cairo_restore(cr);
    return true;
}

}  // namespace assetgen
