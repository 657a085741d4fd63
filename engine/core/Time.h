// Simulated time is kept in integer microseconds so that sums never drift:
// 0.016 s is exactly 16000 µs.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

using Micros = int64_t;

// The longest time the clock can hold: whole microseconds in 64 bits (about 292,000 years).
inline constexpr double kMaxSeconds = 9223372036854.0;

// Whether `seconds` is a time the clock can hold (finite, within ±kMaxSeconds); toMicros needs
// one.
inline bool fitsMicros(double seconds) {
    return std::isfinite(seconds) && std::fabs(seconds) <= kMaxSeconds;
}

inline Micros toMicros(double seconds) {
    return static_cast<Micros>(std::llround(seconds * 1e6));
}
inline double toSeconds(Micros us) {
    return static_cast<double>(us) / 1e6;
}

}  // namespace engine
