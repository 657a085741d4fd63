#include "engine/platform/FixedWidthScaling.h"

namespace engine {

Size fixedWidthVisibleSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {kDesignWidth, 0};
    return {kDesignWidth, kDesignWidth * pixelHeight / pixelWidth};
}

double fixedWidthScale(int pixelWidth) {
    return pixelWidth > 0 ? pixelWidth / kDesignWidth : 1.0;
}

Vec2 screenToDesign(double px, double py, int pixelWidth, int pixelHeight) {
    double scale = fixedWidthScale(pixelWidth);
    Size visible = fixedWidthVisibleSize(pixelWidth, pixelHeight);
    return {px / scale, visible.height - py / scale};
}

}  // namespace engine
