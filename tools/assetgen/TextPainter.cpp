/*
 * Draws and measures words with one font face that is opened on first use and shared by the
 * process. Each public call goes through selectUiFont, so measuring and drawing use the same size
 * and rendering options, and the centred version can rely on the measured box. Drawing turns the
 * text into a path, which strokeLayers then paints in layers from the outline inwards.
 */
#include "tools/assetgen/TextPainter.h"

#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <mutex>

namespace assetgen {

namespace {

// One face for the whole process. cairo locks the FreeType face around each use, so worker
// threads may share it; it lives until the process ends.
struct UiFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    std::string error;
};

UiFont& uiFont() {
    static UiFont font;
    static std::once_flag once;
    // A failure is stored rather than thrown, so the once flag is spent either way: the file is
    // tried a single time, and each later call throws the same message below.
    std::call_once(once, [] {
        const char* file = uiFontFile();
        if (!std::filesystem::exists(file)) {
            font.error =
                std::string("font ") + file + " is missing (Debian package fonts-wqy-microhei)";
            return;
        }
        if (FT_Init_FreeType(&font.library) != 0 ||
            FT_New_Face(font.library, file, 0, &font.face) != 0) {
            font.error = std::string("cannot open font ") + file;
            return;
        }
        // The cairo face keeps using the FreeType face, so neither that face nor the library may
        // be released while text can still be drawn.
        font.cairoFace = cairo_ft_font_face_create_for_ft_face(font.face, 0);
    });
    if (!font.cairoFace) throw AssetError(font.error);
    return font;
}

void strokeLayers(cairo_t* cr, const TextStyle& style) {
    if (style.outline.a > 0 && style.outlineWidth > 0) {
        setColor(cr, style.outline);
        // A stroke is centred on the letter's edge, so half of it falls inside; hence the
        // doubling. With outlineWidth 4 and weight 1 it is 9 px wide and reaches 4.5 px out, of
        // which the weight stroke covers 0.5, leaving 4 visible. It must come before the fill,
        // which hides the inner half.
        cairo_set_line_width(cr, 2 * style.outlineWidth + style.weight);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, style.fill);
    cairo_fill_preserve(cr);
    if (style.weight > 0) {
        cairo_set_line_width(cr, style.weight);
        cairo_stroke_preserve(cr);
    }
    // cairo_restore does not bring back the earlier path, so the kept one is dropped here to stay
    // out of the caller's next shape.
    cairo_new_path(cr);
}

}  // namespace

const char* uiFontFile() {
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

void selectUiFont(cairo_t* cr, double size) {
    cairo_set_font_face(cr, uiFont().cairoFace);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Without metric hinting, advances are not rounded to whole pixels, so the spacing scales
    // evenly with the size.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

TextBox measureText(cairo_t* cr, const std::string& text, double size) {
    // This changes the font on cr and does not put it back; drawTextAt, by contrast, wraps its
    // change in a save and restore.
    selectUiFont(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return {e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

void drawTextCentred(cairo_t* cr, const std::string& text, double cx, double cy,
                     const TextStyle& style) {
    const TextBox box = measureText(cr, text, style.size);
    // Taking off the bearings centres the ink rather than the pen advance. With box.y -30, height
    // 40 and cy 100 the baseline lands at 110, so the ink runs from 80 to 120.
    drawTextAt(cr, text, cx - box.x - box.width / 2, cy - box.y - box.height / 2, style);
}

void drawTextAt(cairo_t* cr, const std::string& text, double x, double baseline,
                const TextStyle& style) {
    cairo_save(cr);
    selectUiFont(cr, style.size);
    cairo_new_path(cr);
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, text.c_str());
    strokeLayers(cr, style);
    cairo_restore(cr);
}

}  // namespace assetgen
