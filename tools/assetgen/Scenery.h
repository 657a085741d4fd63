// Painters for the landscape: sky, sun, clouds, the far mountains, the near hills and the
// ground. The run's bands and the title backdrop are both made from them, so the two screens
// show the same world. Every painter that makes a band tile draws with the tile's width as
// its period (and objects near an edge again one width away), from kBandBleed left of 0 to
// kBandBleed past the width, so tiles join without a seam.
#pragma once

#include "tools/assetgen/Palette.h"

#include <cairo.h>

namespace assetgen {

constexpr int kScreenWidth = 1136;    // design width: every band tile covers it
constexpr int kScreenHeight = 640;    // design height of the bands
constexpr double kGroundLineY = 450;  // the run's ground line (design y 190) from the top, px
// A band tile's picture reaches this far past the screen width on either side, carrying on
// what the next tile starts with. The run puts a wrapped tile back one width behind its
// partner with up to a step's distance too much or too little (under 3 px at any speed), and
// draws at sub-pixel places: the two tiles overlap, so no line of the sky shows between them.
constexpr int kBandBleed = 4;
constexpr int kBandImageWidth = kScreenWidth + 2 * kBandBleed;

// Opaque sky gradient down to the horizon at `horizonY`.
void paintSky(cairo_t* cr, const Palette& pal, double width, double height, double horizonY);
void paintSun(cairo_t* cr, const Palette& pal, double x, double y, double radius);
// Clouds across a tile `width` wide; `seed` picks the arrangement.
void paintClouds(cairo_t* cr, const Palette& pal, double width, unsigned seed);
// The far band: pale mountains. Tile 0 and tile 1 differ in the middle and share their
// edges, so they join in either order; tile 1 carries a pagoda on a shoulder.
void paintFarBand(cairo_t* cr, const Palette& pal, int tile);
// The near band: green hills with trees and houses.
void paintNearBand(cairo_t* cr, const Palette& pal);
// The ground strip, its surface on the top edge.
void paintGround(cairo_t* cr, const Palette& pal, double width, double height);
// A four-bladed throwing star, for decoration.
void paintShuriken(cairo_t* cr, const Palette& pal, double x, double y, double radius, double turn);

}  // namespace assetgen
