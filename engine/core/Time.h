// Simulated time is kept in integer microseconds so that sums never drift:
// 0.016 s is exactly 16000 µs.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

using Micros = int64_t;

inline Micros toMicros(double seconds) {
    return static_cast<Micros>(std::llround(seconds * 1e6));
}
inline double toSeconds(Micros us) {
    return static_cast<double>(us) / 1e6;
}

}  // namespace engine
