/*
 * Paints the interface widgets as stacks of rounded shapes, from back to front, so the order of
 * the calls decides what stays visible. The score, rank and name panels first call paintPanel for
 * the body and title ribbon, then add their own parts on top. Measurements that have names come
 * from PanelLayout, and colours come from the palette or the given look. Many shapes are filled
 * and outlined from one path, which the preserve calls keep alive between the steps.
 */
#include "tools/assetgen/WidgetPainter.h"

#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/IconPainter.h"
#include "tools/assetgen/PanelLayout.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/TextPainter.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// The outline is a darker shade of the surface under the words. The lower limits keep small text
// legible: at size 20 the outline would be 1.6 px and is raised to 2, while at size 38 it is about
// 3.
TextStyle wordsOn(const Color& base, double size) {
    TextStyle s;
    s.size = size;
    s.fill = {1, 1, 1, 1};
    s.outline = base.darker(0.25);
    s.outlineWidth = std::max(2.0, size * 0.08);
    s.weight = std::max(1.0, size * 0.035);
    return s;
}

// Words that fit: shrink the size until the ink is no wider than `maxWidth`.
double fittedSize(cairo_t* cr, const std::string& text, double size, double maxWidth) {
    while (size > 10 && measureText(cr, text, size).width > maxWidth) size -= 1;
    // Shrinking goes in steps of one and ends at a size of 10 or less, whatever the width is then.
    // Text that already fits keeps its size.
    return size;
}

void ribbon(cairo_t* cr, const Palette& pal, double cx, double w, const std::string& title) {
    const double h = layout::kRibbonHeight;
    roundedRect(cr, cx - w / 2, 2, w, h, 20);
    setColor(cr, pal["panel.header.dark"]);
    cairo_fill(cr);
    // The lighter face is 6 px shorter than the dark shape under it, so a dark lip shows along the
    // bottom.
    roundedRect(cr, cx - w / 2, 2, w, h - 6, 20);
    setVerticalGradient(cr, 2, pal["panel.header"].lighter(0.15), h, pal["panel.header"]);
    cairo_fill(cr);
    roundedRect(cr, cx - w / 2, 2, w, h, 20);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Leaves 20 px free on either side of the title.
    const double size = fittedSize(cr, title, 38, w - 40);
    drawTextCentred(cr, title, cx, h / 2 - 1, wordsOn(pal["panel.header.dark"], size));
}

void panelBody(cairo_t* cr, const Palette& pal, double x, double y, double w, double h,
               double radius) {
    roundedRect(cr, x, y, w, h, radius);
    setColor(cr, pal["panel.fill"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 11);
    // The 11 px ink line goes first and the 7 px border over the same path, which leaves 2 px of
    // ink on both sides of the border. Together they reach 5.5 px outside the rectangle, so
    // callers must leave at least that much room around it.
    cairo_stroke_preserve(cr);
    setColor(cr, pal["panel.border"]);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    // A thin inner line, 9 px in from the edge and so clear of the border. Its radius shrinks as
    // well, so that its corners follow the outer ones.
    roundedRect(cr, x + 9, y + 9, w - 18, h - 18, radius - 7);
    setColor(cr, pal["panel.border.dark"].withAlpha(0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void slot(cairo_t* cr, const Palette& pal, double x, double y, double w, double h) {
    roundedRect(cr, x, y, w, h, h * 0.3);
    setColor(cr, pal["panel.slot"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["panel.slot.dark"]);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // A shadow along the top edge: the slot is sunk into the panel.
    cairo_save(cr);
    // The stroke above used up the path, so it is built again as a clip. Without the clip the
    // straight 5 px strip would stick out past the rounded corners.
    roundedRect(cr, x, y, w, h, h * 0.3);
    cairo_clip(cr);
    cairo_rectangle(cr, x, y, w, 5);
    setColor(cr, pal["panel.slot.dark"].withAlpha(0.5));
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void paintButton(cairo_t* cr, const Palette& pal, double w, double h, const ButtonLook& look,
                 const std::string& text, double textSize) {
    // Pressing darkens face and base alike; the shapes and the words stay in place.
    const double shade = look.pressed ? 0.18 : 0;
    const Color face = look.face.darker(shade);
    const Color base = look.base.darker(shade);
    const double r = (h - 4) * 0.32;
    roundedRect(cr, 2, 2, w - 4, h - 4, r);
    setColor(cr, base);
    cairo_fill(cr);
    // The face ends 7 px above the base, and the strip of base left showing gives the button its
    // thickness.
    roundedRect(cr, 2, 2, w - 4, h - 11, r);
    setVerticalGradient(cr, 2, face.lighter(0.18), h - 9, face);
    cairo_fill(cr);
    // A gloss over the upper part of the face, under the outline and the words.
    roundedRect(cr, 12, 7, w - 24, (h - 11) * 0.36, r * 0.6);
    setColor(cr, pal["sparkle"].withAlpha(0.28));
    cairo_fill(cr);
    roundedRect(cr, 2, 2, w - 4, h - 4, r);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    const double size = fittedSize(cr, text, textSize, w - 36);
    // The words are centred on the face, not on the whole button: at a height of 100 the face runs
    // from 2 to 91 and the words are centred at 47.
    drawTextCentred(cr, text, w / 2, (h - 9) / 2 + 1.5, wordsOn(base, size));
}

// Here state decides the look: "off" turns the colours grey and strikes the icon through,
// "pressed" darkens them, and any other text gives the normal button. look.pressed is not read.
void paintRoundButton(cairo_t* cr, const Palette& pal, double size, const ButtonLook& look,
                      const std::string& icon, const std::string& state) {
    const bool off = state == "off";
    const double shade = state == "pressed" ? 0.2 : 0;
    const Color face = (off ? look.face.grey() : look.face).darker(shade);
    const Color base = (off ? look.base.grey() : look.base).darker(shade);
    const double c = size / 2;
    // The inset leaves room for the outline: at size 100 the radius is 47.5, and the 2.5 px line
    // reaches 48.75 from the centre.
    const double r = size / 2 - 2.5;
    circle(cr, c, c, r);
    setColor(cr, base);
    cairo_fill(cr);
    // Being 2.5 px smaller and 2.5 px higher, the face touches the base at the top and leaves a 5
    // px lip at the bottom.
    circle(cr, c, c - 2.5, r - 2.5);
    setVerticalGradient(cr, c - r, face.lighter(0.2), c + r, face);
    cairo_fill(cr);
    ellipse(cr, c, c - r * 0.5, r * 0.6, r * 0.28);
    setColor(cr, pal["sparkle"].withAlpha(0.3));
    cairo_fill(cr);
    circle(cr, c, c, r);
    setColor(cr, pal["ink"]);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);

    cairo_save(cr);
    // Moves the origin to the middle of the button, slightly raised to sit on the face; the strike
    // below relies on it too.
    cairo_translate(cr, c, c - 2);
    const Color iconColor = off ? pal["icon.off"].lighter(0.4) : pal["icon.light"];
    if (!paintIcon(cr, icon, size * 0.95, iconColor, base.darker(0.35))) {
        // The restore comes before the throw so that the save above stays paired even when the
        // icon is unknown.
        cairo_restore(cr);
        throw AssetError("no icon '" + icon + "'");
    }
    if (off) {
        // Struck through: the sound is off.
        cairo_move_to(cr, size * 0.24, -size * 0.24);
        // The strike runs from upper right to lower left. At size 100 it is a 13 px ink line with
        // a 7 px coloured one on the same path, which leaves a 3 px rim.
        cairo_line_to(cr, -size * 0.24, size * 0.24);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColor(cr, pal["ink"]);
        cairo_set_line_width(cr, size * 0.13);
        cairo_stroke_preserve(cr);
        setColor(cr, pal["icon.cross"]);
        cairo_set_line_width(cr, size * 0.07);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void paintPanel(cairo_t* cr, const Palette& pal, double w, double h, const std::string& title) {
    // The body starts at half the ribbon's height, so the ribbon, drawn after it, straddles its
    // top edge. The 7 px margins hold the outer half of the border.
    panelBody(cr, pal, 7, layout::kRibbonHeight / 2, w - 14, h - layout::kRibbonHeight / 2 - 7, 28);
    // The ribbon takes 60% of the width up to 320 px: 300 on a panel 500 wide, 320 on one 600
    // wide.
    ribbon(cr, pal, w / 2, std::min(w * 0.6, 320.0), title);
}

void paintScorePanel(cairo_t* cr, const Palette& pal, double w, double h,
                     const std::string& title) {
    paintPanel(cr, pal, w, h, title);
    const double cx = w / 2;
    const double cy = h / 2;
    TextStyle caption;
    caption.size = 34;
    caption.fill = pal["panel.text"];
    caption.weight = 1.4;
    struct Row {
        const char* words;
        double y;
    };
    // The row positions are measured upwards from the panel's middle, so they are subtracted from
    // cy to get image coordinates.
    for (const Row& row : {Row{"本局得分", layout::kScoreRowY}, Row{"最高分", layout::kBestRowY}}) {
        const double y = cy - row.y;  // image rows grow downwards
        slot(cr, pal, cx + layout::kSlotLeftX, y - layout::kSlotHeight / 2, layout::kSlotWidth,
             layout::kSlotHeight);
        const TextBox box = measureText(cr, row.words, caption.size);
        // Lines the captions up on the right: the ink of each ends at kCaptionRightX whatever its
        // length, and its middle is level with the middle of the slot.
        drawTextAt(cr, row.words, cx + layout::kCaptionRightX - box.width - box.x,
                   y - box.y - box.height / 2, caption);
    }
    // A divider between the scores and the buttons.
    cairo_move_to(cr, 40, cy + 12);
    cairo_line_to(cr, w - 40, cy + 12);
    setColor(cr, pal["panel.slot.dark"]);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void paintRankPanel(cairo_t* cr, const Palette& pal, double w, double h, const std::string& title) {
    paintPanel(cr, pal, w, h, title);
    // The strip for the player's rank and the rename button, then the well the list scrolls
    // in: 100 to 750 px above the bottom edge, where the screen puts its list.
    slot(cr, pal, 26, 96, w - 52, 110);
    // The well runs from 760 to 90 px above the bottom edge, 10 px more than the list at either
    // end. It is placed from the bottom while the strip is placed from the top and ends at 206, so
    // the two stay apart only on panels higher than 966 px.
    roundedRect(cr, 14, h - 760, w - 28, 670, 20);
    setColor(cr, pal["panel.fill.dark"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["panel.slot.dark"]);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

void paintNamePanel(cairo_t* cr, const Palette& pal, double w, double h, const std::string& title) {
    paintPanel(cr, pal, w, h, title);
    // The place of the (see-through) text field, in the panel's upper middle.
    roundedRect(cr, 25, 104, w - 50, 84, 18);
    // Same colours, corner radius and line width as paintField, so the two look alike.
    setColor(cr, pal["field.fill"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["field.border"]);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void paintField(cairo_t* cr, const Palette& pal, double w, double h) {
    // The 2 px inset holds the outer 1.5 px of the border, which would otherwise be cut off at the
    // image edge.
    roundedRect(cr, 2, 2, w - 4, h - 4, 18);
    setColor(cr, pal["field.fill"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["field.border"]);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void paintRow(cairo_t* cr, const Palette& pal, double w, double h, bool dark) {
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 10);
    // The tint changes only the fill; the line around the row is the same for both.
    setColor(cr, pal[dark ? "row.dark" : "row.light"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["row.line"]);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void paintToast(cairo_t* cr, const Palette& pal, double w, double h) {
    // A radius of half the inner height makes the ends full half circles: at a height of 66 the
    // shape is 60 high with a radius of 30.
    roundedRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2);
    setColor(cr, pal["toast.fill"]);
    cairo_fill_preserve(cr);
    setColor(cr, pal["toast.border"]);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

}  // namespace assetgen
