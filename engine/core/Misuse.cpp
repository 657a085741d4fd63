#include "engine/core/Misuse.h"

#include "engine/core/Console.h"

#include <cassert>
#include <cstdio>
#include <string>

namespace engine {

void reportMisuse(std::string_view what, std::string_view instead) {
    std::string line = "engine misuse: ";
    line += what;
    line += "; ";
    line += instead;
#ifdef NDEBUG
    Console::write(line);
#else
    // Straight to the terminal: a test's console sink may be the thing that is failing.
    std::fprintf(stderr, "%s\n", line.c_str());
    assert(false && "engine misuse: the line above says what the caller did");
#endif
}

}  // namespace engine
