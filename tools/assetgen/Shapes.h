// Path helpers for the flat vector style: each adds a closed sub-path to the current path.
#pragma once

#include <cairo.h>

#include <vector>

namespace assetgen {

struct Point {
    double x = 0;  // px, right
    double y = 0;  // px, down
};

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void circle(cairo_t* cr, double cx, double cy, double radius);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void polygon(cairo_t* cr, const std::vector<Point>& points);
// A smooth closed blob through `points` (Catmull-Rom turned into Bézier curves).
void smoothClosed(cairo_t* cr, const std::vector<Point>& points);
// A limb: a capsule from a to b with the given radius at each end.
void taperedLimb(cairo_t* cr, Point a, Point b, double radiusA, double radiusB);
// A star of `spikes` points between the two radii, its first point straight up.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int spikes);

}  // namespace assetgen
