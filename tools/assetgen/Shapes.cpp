/*
 * Builds outlines on the cairo context and leaves the painting to the caller, who fills or strokes
 * afterwards. A shape starts its own sub-path, so no stray line joins it to what came before and
 * several can share one fill. Coordinates are in the caller's user space with y down, so angles
 * grow clockwise.
 */
#include "tools/assetgen/Shapes.h"

#include <cmath>

namespace assetgen {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Capping at half the shorter side keeps the corner arcs from overlapping: a 20 x 8 box with
    // radius 6 gets radius 4.
    const double r = std::fmin(radius, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The stretch applies only while the path is built; restoring it afterwards lets a later
    // stroke keep an even width.
    cairo_scale(cr, rx, ry);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
}

void polygon(cairo_t* cr, const std::vector<Point>& points) {
    if (points.empty()) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

void smoothClosed(cairo_t* cr, const std::vector<Point>& p) {
    const size_t n = p.size();
    if (n < 3) return;
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i < n; ++i) {
        // Adding n before taking 1 keeps the unsigned index from wrapping below zero: with n = 4
        // and i = 0 the four points are 3, 0, 1, 2.
        const Point& p0 = p[(i + n - 1) % n];
        const Point& p1 = p[i];
        const Point& p2 = p[(i + 1) % n];
        const Point& p3 = p[(i + 2) % n];
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6,
                       p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

void taperedLimb(cairo_t* cr, Point a, Point b, double ra, double rb) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double angle = std::atan2(dy, dx);
    cairo_new_sub_path(cr);
    // This half circle faces away from b. cairo_arc then draws one straight side to the half
    // circle at b, and closing the path draws the other.
    cairo_arc(cr, a.x, a.y, ra, angle + M_PI / 2, angle + 3 * M_PI / 2);
    cairo_arc(cr, b.x, b.y, rb, angle - M_PI / 2, angle + M_PI / 2);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int spikes) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < spikes * 2; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        // Corners alternate between the radii at equal angles: 5 spikes give 10 corners, 36
        // degrees apart.
        const double a = -M_PI / 2 + i * M_PI / spikes;
        const double x = cx + r * std::cos(a);
        const double y = cy + r * std::sin(a);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

}  // namespace assetgen
