#include "engine/platform/FixedWidthScaling.h"

#include <algorithm>
#include <cmath>

namespace engine {

Size fixedWidthVisibleSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {kDesignWidth, 0};
    return {kDesignWidth, kDesignWidth * pixelHeight / pixelWidth};
}

double fixedWidthScale(int pixelWidth) {
    return pixelWidth > 0 ? pixelWidth / kDesignWidth : 1.0;
}

Size windowSizeToFit(Size wanted, Size usable) {
    if (wanted.width <= 0 || wanted.height <= 0) return {1, 1};
    double scale = 1;
    if (usable.width > 0 && usable.height > 0)
        scale = std::min({1.0, usable.width / wanted.width, usable.height / wanted.height});
    return {std::max(1.0, std::floor(wanted.width * scale)),
            std::max(1.0, std::floor(wanted.height * scale))};
}

Vec2 screenToDesign(double px, double py, int pixelWidth, int pixelHeight) {
    double scale = fixedWidthScale(pixelWidth);
    Size visible = fixedWidthVisibleSize(pixelWidth, pixelHeight);
    return {px / scale, visible.height - py / scale};
}

}  // namespace engine
