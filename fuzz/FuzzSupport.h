// Shared set-up of the fuzz targets: console lines go nowhere (the code under test writes one
// for every bad input), and an input is a byte string.
#pragma once

#include "engine/core/Console.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzing {

inline void quietConsole() {
    static const bool once = [] {
        engine::Console::setSink([](std::string_view) {});
        return true;
    }();
    (void)once;
}

inline std::string bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A property of the code under test does not hold: a finding, even without a crash.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
