#include "tools/assetgen/SceneryImages.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Scenery.h"

namespace assetgen {

// Every band tile is one screen (1136 x 640) and a bleed on either side, and is placed by its
// centre at y 320, so its rows line up with the screen's: the ground strip covers it from row
// 450 down.

void makeSkyImages(const JobContext& context) {
    const Palette& pal = context.palette;
    {
        Canvas c(kScreenWidth, kScreenHeight);
        paintSky(c.cr(), pal, kScreenWidth, kScreenHeight, kGroundLineY);
        // Its glow fades out inside the picture, below the strip a taller screen adds.
        paintSun(c.cr(), pal, 905, 132, 40);
        context.out.write("gameui/back.png", c.png());
    }
    Canvas c(kBandImageWidth, kScreenHeight);
    cairo_translate(c.cr(), kBandBleed, 0);
    paintClouds(c.cr(), pal, kScreenWidth, 0xC10D);
    context.out.write("gameui/cloud.png", c.png());
}

void makeBandImages(const JobContext& context) {
    const Palette& pal = context.palette;
    for (int tile = 0; tile < 2; ++tile) {
        Canvas c(kBandImageWidth, kScreenHeight);
        cairo_translate(c.cr(), kBandBleed, 0);
        paintFarBand(c.cr(), pal, tile);
        context.out.write(tile == 0 ? "gameui/back21.png" : "gameui/back22.png", c.png());
    }
    Canvas c(kBandImageWidth, kScreenHeight);
    cairo_translate(c.cr(), kBandBleed, 0);
    paintNearBand(c.cr(), pal);
    context.out.write("gameui/back1.png", c.png());
}

// 1136 x 180, centred at design y 100: its top edge is the ground line at y 190 where the
// runner's feet are, and two tiles 1136 px apart cover the screen.
void makeGroundImage(const JobContext& context) {
    Canvas c(kScreenWidth, 180);
    paintGround(c.cr(), context.palette, kScreenWidth, 180);
    context.out.write("gameui/ground1.png", c.png());
}

}  // namespace assetgen
