// An ARGB image surface with its cairo context: what every picture is drawn on.
#pragma once

#include "tools/assetgen/Color.h"

#include <cairo.h>

#include <string>

namespace assetgen {

class Canvas {
public:
    // A transparent canvas of `width` x `height` px; y grows downwards, as in cairo.
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The picture as PNG bytes (cairo writes no time stamp, so equal pictures give equal bytes).
    std::string png() const;
    // The picture as JPEG bytes at `quality` 1..100, over black where transparent.
    std::string jpeg(int quality) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Sets the source colour of `cr`.
inline void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Adds a stop of `c` at `offset` (0..1) to a gradient, opaque whatever the colour's opacity.
inline void addOpaqueStop(cairo_pattern_t* pattern, double offset, const Color& c) {
    cairo_pattern_add_color_stop_rgb(pattern, offset, c.r, c.g, c.b);
}

// Fills the current path with `fill` and strokes it with `line` at `width` px (the stroke
// straddles the edge, so the outline shows on the outside too), clearing the path.
void fillAndOutline(cairo_t* cr, const Color& fill, const Color& line, double width);

// A vertical linear gradient from `top` at y0 to `bottom` at y1, set as the source.
void setVerticalGradient(cairo_t* cr, double y0, const Color& top, double y1, const Color& bottom);

}  // namespace assetgen
