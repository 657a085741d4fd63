/*
 * Wraps a cairo image surface and its drawing context, and turns the finished picture into PNG or
 * JPEG bytes held in a string. Callers draw through the context first and ask for bytes
 * afterwards; both encoders flush the surface before they read it. Failures surface as AssetError.
 * The two free functions below work on a bare context, so they serve callers that have no Canvas
 * at hand.
 */
#include "tools/assetgen/Canvas.h"

#include "tools/assetgen/AssetError.h"

#include <stb_image_write.h>

#include <vector>

namespace assetgen {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // On failure cairo hands back an error surface rather than null, so the context can be created
    // in the initialiser list before the status is looked at.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        throw AssetError("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                         " canvas");
    }
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

std::string Canvas::png() const {
    cairo_surface_flush(surface_);
    std::string bytes;
    // Captures nothing, so it converts to the plain function pointer cairo wants; the string
    // travels through `closure`.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface_, append, &bytes) != CAIRO_STATUS_SUCCESS) {
        throw AssetError("cannot encode a PNG");
    }
    return bytes;
}

std::string Canvas::jpeg(int quality) const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
        // Rows are stepped by the stride, which cairo may pad. Pixels are read as native 32-bit
        // words, so the shifts below hold for either byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            // Premultiplied ARGB over black is the colour channels as they are.
            const uint32_t p = row[x];
            unsigned char* out = &rgb[(static_cast<size_t>(y) * width_ + x) * 3];
            out[0] = static_cast<unsigned char>((p >> 16) & 0xff);
            out[1] = static_cast<unsigned char>((p >> 8) & 0xff);
            out[2] = static_cast<unsigned char>(p & 0xff);
        }
    }
    std::string bytes;
    const auto append = [](void* context, void* chunk, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(chunk),
                                                   static_cast<size_t>(size));
    };
    if (!stbi_write_jpg_to_func(append, &bytes, width_, height_, 3, rgb.data(), quality)) {
        throw AssetError("cannot encode a JPEG");
    }
    return bytes;
}

void fillAndOutline(cairo_t* cr, const Color& fill, const Color& line, double width) {
    setColor(cr, fill);
    // Keeps the path for the stroke, which goes on top and covers the inner half of its width.
    cairo_fill_preserve(cr);
    setColor(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void setVerticalGradient(cairo_t* cr, double y0, const Color& top, double y1, const Color& bottom) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this drops just ours.
    cairo_pattern_destroy(pattern);
}

}  // namespace assetgen
