/*
 * Converts between screen pixels and a design area of fixed width, with one scale for both axes.
 */
#include "engine/platform/FixedWidthScaling.h"

#include "engine/core/Application.h"

#include <algorithm>
#include <cmath>

namespace engine {

double designWidth() {
    return Application::description().designSize.width;
}

Size fixedWidthVisibleSize(int pixelWidth, int pixelHeight) {
    const double width = designWidth();
    if (pixelWidth <= 0 || pixelHeight <= 0) return {width, 0};
    return {width, width * pixelHeight / pixelWidth};
}

double fixedWidthScale(int pixelWidth) {
    const double width = designWidth();
    // The fallback of 1 keeps the divisions in screenToDesign() defined.
    return pixelWidth > 0 && width > 0 ? pixelWidth / width : 1.0;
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
    // Flips y: with a 1136 wide design on 1920x1080, py = 0 maps to 639 and py = 1080 to 0.
    return {px / scale, visible.height - py / scale};
}

}  // namespace engine
