// Pictograms for the round buttons, drawn in one colour inside a square of side `size`
// centred on the origin.
#pragma once

#include "tools/assetgen/Color.h"

#include <cairo.h>

#include <string>

namespace assetgen {

// Draws icon `name` (speaker, note, pause, close, next, previous) in `fill` with an `ink`
// outline; false when there is no such icon.
bool paintIcon(cairo_t* cr, const std::string& name, double size, const Color& fill,
               const Color& ink);

}  // namespace assetgen
