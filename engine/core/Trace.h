// The headless runner's trace: JSON Lines, one event a line, each with "t" (simulated
// seconds) and "ev". Nothing is written unless a trace file has been opened.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace engine {

class Trace {
public:
    using Fields = nlohmann::ordered_json;

    // Opens FILE for writing; returns false (see error()) when it cannot.
    static bool open(const std::string& path);
    // Sends events to a function instead (tests); an empty function turns tracing off.
    static void setSink(std::function<void(const std::string& line)> sink);
    // Closes the file; false when any of it could not be written (see error()).
    static bool close();
    // The first failure to open or write the file, or empty: "cannot write the trace F (why)".
    static const std::string& error();
    static bool enabled();
    // Writes {"t":now,"ev":ev, ...fields}. `fields` must be an object (or null).
    static void event(const std::string& ev, const Fields& fields = {});
};

}  // namespace engine
