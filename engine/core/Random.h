// The one random generator of the process: every random number of the game comes from it,
// so a seed gives the same run on every machine.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static void seed(uint64_t seed);
    // Uniform whole number in [lo, hi], both ends included.
    static int64_t uniformInt(int64_t lo, int64_t hi);
    // Uniform real in [0, 1).
    static double uniformReal();
};

}  // namespace engine
