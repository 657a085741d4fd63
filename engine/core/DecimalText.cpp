/*
 * Turns a double into text and reads one back, through one of two code paths chosen at compile
 * time. Where floating-point charconv exists it does the work; on Emscripten snprintf and strtod
 * stand in, and the checks around strtod refuse input that it would accept and from_chars would
 * not.
 */
#include "engine/core/DecimalText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#if defined(__EMSCRIPTEN__)
#define NO_FLOATING_CHARCONV 1
#endif

namespace engine {

std::string shortestDecimal(double value) {
#ifndef NO_FLOATING_CHARCONV
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;  // 32 characters hold any double's shortest form
    return std::string(text, end);
#else
    // The fewest significant digits that read back the same; written as to_chars would,
    // whole numbers below 1e16 without an exponent.
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char text[40];
    if (value == std::trunc(value) && std::fabs(value) < 1e16) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // Seventeen significant digits identify any double, so the loop ends on a text that reads back
    // equal; 0.25 fails as 0.2 and stops at two digits.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
#endif
}

std::optional<double> parseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
#ifndef NO_FLOATING_CHARCONV
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
#else
    const char first = text.front();
    // A tab or newline is also below '0' and is refused, while letters pass so that strtod can
    // still read inf and nan.
    if (first == '+' || first == ' ' || (first < '0' && first != '-' && first != '.'))
        return std::nullopt;
    std::string_view digits = text.substr(first == '-' ? 1 : 0);
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
    return value;
#endif
}

}  // namespace engine
