// A straight (not premultiplied) RGBA colour, each channel 0..1.
#pragma once

#include <algorithm>

namespace assetgen {

struct Color {
    double r = 0;  // red 0..1
    double g = 0;  // green 0..1
    double b = 0;  // blue 0..1
    double a = 1;  // opacity 0..1

    // Towards black by `amount` (0 keeps the colour, 1 gives black).
    Color darker(double amount) const {
        const double k = 1.0 - amount;
        return {r * k, g * k, b * k, a};
    }
    // Towards white by `amount`.
    Color lighter(double amount) const {
        return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount, a};
    }
    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // `t` of the way from this colour to `other`.
    Color mix(const Color& other, double t) const {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t,
                a + (other.a - a) * t};
    }
    // The same lightness without colour: used for switched-off icons.
    Color grey() const {
        const double y = std::clamp(0.3 * r + 0.59 * g + 0.11 * b, 0.0, 1.0);
        return {y, y, y, a};
    }
};

}  // namespace assetgen
