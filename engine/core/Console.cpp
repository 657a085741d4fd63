#include "engine/core/Console.h"

#include <cstdio>
#include <string>

namespace engine {

namespace {
Console::Sink& sink() {
    static Console::Sink s;
    return s;
}
}  // namespace

void Console::write(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
    // Lines go out at once: a crash must not swallow the last ones.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Console::setSink(Sink s) {
    sink() = std::move(s);
}

}  // namespace engine
