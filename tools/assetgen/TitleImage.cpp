#include "tools/assetgen/TitleImage.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Scenery.h"
#include "tools/assetgen/TextPainter.h"

#include <cmath>

namespace assetgen {

namespace {

// The strolling runner's sprite is centred at design y 160 and is 150 px high, so its feet
// are at y 85: the title's ground line is 85 px above the bottom edge.
constexpr double kTitleGroundY = kScreenHeight - 85;

void paintName(cairo_t* cr, const Palette& pal) {
    const std::string name = "Plimzo";
    const double size = 170;
    const double cx = 315;
    const double cy = 165;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -4 * M_PI / 180);
    const TextBox box = measureText(cr, name, size);
    const double x = -box.x - box.width / 2;
    const double baseline = -box.y - box.height / 2;

    TextStyle shadow;
    shadow.size = size;
    shadow.fill = pal["title.shadow"];
    shadow.outline = pal["title.shadow"];
    shadow.outlineWidth = 10;
    drawTextAt(cr, name, x + 7, baseline + 9, shadow);

    // Outline, then the letters filled with a warm gradient, then a thin light rim.
    selectUiFont(cr, size);
    cairo_new_path(cr);
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, name.c_str());
    setColor(cr, pal["title.outline"]);
    cairo_set_line_width(cr, 20);
    cairo_stroke_preserve(cr);
    setVerticalGradient(cr, baseline + box.y, pal["title.fill"], baseline + box.y + box.height,
                        pal["title.fill.low"]);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    cairo_fill_preserve(cr);
    cairo_new_path(cr);
    // A gloss over the upper half of the letters.
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, name.c_str());
    cairo_clip(cr);
    cairo_rectangle(cr, x - 20, baseline + box.y - 10, box.width + 60, box.height * 0.42);
    setColor(cr, pal["sparkle"].withAlpha(0.3));
    cairo_fill(cr);
    cairo_restore(cr);

    paintShuriken(cr, pal, cx + box.width / 2 + 38, cy - box.height / 2 - 6, 34, 0.3);
}

}  // namespace

void makeTitleImage(const JobContext& context) {
    const Palette& pal = context.palette;
    Canvas c(kScreenWidth, kScreenHeight);
    cairo_t* cr = c.cr();
    const double drop = kTitleGroundY - kGroundLineY;  // the bands sit lower than in a run
    paintSky(cr, pal, kScreenWidth, kScreenHeight, kTitleGroundY);
    // Low enough that its glow fades out inside the picture: a taller screen carries the sky
    // on above it in the sky's top colour, with no edge.
    paintSun(cr, pal, 1010, 140, 42);
    paintClouds(cr, pal, kScreenWidth, 0x717E);
    cairo_save(cr);
    cairo_translate(cr, 0, drop);
    paintFarBand(cr, pal, 1);
    paintNearBand(cr, pal);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, kTitleGroundY);
    paintGround(cr, pal, kScreenWidth, kScreenHeight - kTitleGroundY);
    cairo_restore(cr);
    paintName(cr, pal);
    context.out.write("mainui/mainback.jpg", c.jpeg(90));
}

}  // namespace assetgen
