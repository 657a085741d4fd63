// The screen rule: the design area is always the program's design width wide and fills the
// screen exactly, so its height follows the screen's shape (nothing cut off, no border).
#pragma once

#include "engine/core/Geometry.h"

namespace engine {

// The fixed design width, px: the width of the program's design size (AppDescription).
double designWidth();

// The visible design area for a screen of `pixelWidth` x `pixelHeight`: the design width W
// wide and W x height / width high (for W = 1136: 639 for 1920x1080, 852 for 4:3, 568 for 2:1).
Size fixedWidthVisibleSize(int pixelWidth, int pixelHeight);

// Screen pixels per design px for a screen `pixelWidth` wide.
double fixedWidthScale(int pixelWidth);

// The window size, no larger than `wanted`, that fits inside `usable` (a screen's usable
// area less the window's frame) with the shape of `wanted`; whole points, at least 1 x 1.
Size windowSizeToFit(Size wanted, Size usable);

// A screen point (origin top-left, y down) to design px (origin bottom-left, y up).
Vec2 screenToDesign(double px, double py, int pixelWidth, int pixelHeight);

}  // namespace engine
