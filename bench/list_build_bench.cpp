// Building a vertical list of n rows, as a rank list does when its answer arrives: the time
// per row at 1,000 and at 10,000 rows. A list whose cost per row grows with its length lays
// out all its rows on every push; a linear one prints about the same figure twice.
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/ui/ListView.h"
#include "game/GameDescription.h"

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace engine;

namespace {

constexpr int kRuns = 15;

// Microseconds per row to make n rows and push them into a new list.
double perRow(int n) {
    {
        auto list = std::make_shared<ListView>(Size{640, 650});
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            auto row = std::make_shared<Node>();
            row->setContentSize({640, 48});
            list->pushBackItem(std::move(row));
        }
        const auto end = std::chrono::steady_clock::now();
        if (list->itemCount() != static_cast<size_t>(n)) std::fprintf(stderr, "list lost rows\n");
        return std::chrono::duration<double, std::micro>(end - start).count() / n;
    }
}

}  // namespace

int main() {
    // Keep the heap between builds: otherwise the allocator hands the freed rows back to the
    // system after each build, and the larger build pays its page faults again, which would
    // time the system rather than the list.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    Application::describe(game::gameDescription());
    Director::get().reset();
    // The two sizes take turns, so that a busy moment of the machine weighs on both; the
    // fastest build of each counts.
    double small = 1e300, large = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        small = std::min(small, perRow(1000));
        large = std::min(large, perRow(10000));
    }
    std::printf("ui.list_build_us_per_row.n1000: %.3f us\n", small);
    std::printf("ui.list_build_us_per_row.n10000: %.3f us\n", large);
    std::printf("ui.list_build_us_per_row.n10000_vs_n1000: %.2f ratio\n", large / small);
    return 0;
}
