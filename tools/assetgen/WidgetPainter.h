// The interface's widgets in one style: rounded shapes with a dark base for depth, a gloss
// on top, a dark outline, and white words outlined in the widget's darker colour.
#pragma once

#include "tools/assetgen/Palette.h"

#include <cairo.h>

#include <string>

namespace assetgen {

struct ButtonLook {
    Color face;            // main colour
    Color base;            // the darker edge underneath
    bool pressed = false;  // drawn a little darker
};

void paintButton(cairo_t* cr, const Palette& pal, double w, double h, const ButtonLook& look,
                 const std::string& text, double textSize);
// state: "on", "off" (greyed and struck through) or "pressed" (darker).
void paintRoundButton(cairo_t* cr, const Palette& pal, double size, const ButtonLook& look,
                      const std::string& icon, const std::string& state);
// A framed panel with a title ribbon; gives nothing, the body covers the image below the
// ribbon's middle.
void paintPanel(cairo_t* cr, const Palette& pal, double w, double h, const std::string& title);
void paintScorePanel(cairo_t* cr, const Palette& pal, double w, double h, const std::string& title);
void paintRankPanel(cairo_t* cr, const Palette& pal, double w, double h, const std::string& title);
void paintNamePanel(cairo_t* cr, const Palette& pal, double w, double h, const std::string& title);
void paintField(cairo_t* cr, const Palette& pal, double w, double h);
void paintRow(cairo_t* cr, const Palette& pal, double w, double h, bool dark);
void paintToast(cairo_t* cr, const Palette& pal, double w, double h);

}  // namespace assetgen
