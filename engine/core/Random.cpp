#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {
// mt19937_64's sequence is fixed by the standard; the distributions are not, so the
// reduction to a range is done here.
std::mt19937_64& generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

void Random::seed(uint64_t s) {
    generator().seed(s);
}

int64_t Random::uniformInt(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    do {
        v = generator()();
    } while (v >= limit);
    return lo + static_cast<int64_t>(v % span);
}

double Random::uniformReal() {
    return static_cast<double>(generator()() >> 11) * 0x1.0p-53;
}

}  // namespace engine
