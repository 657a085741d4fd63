// Console output: one line at a time, exactly as the program writes it, to standard output
// (Android: the system log, tagged with the program's name).
// Tests replace the sink to read the lines back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Console {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes one line (a line break is added).
    static void write(std::string_view line);
    // Replaces where lines go; an empty sink restores standard output.
    static void setSink(Sink sink);
};

}  // namespace engine
