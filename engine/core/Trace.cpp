/*
 * Writes each event as one JSON line to a file, a sink function or both, whichever is set. All
 * calls share one process-wide state. The first file error since the last open is kept, so close
 * can report a failure that happened at any earlier event.
 */
#include "engine/core/Trace.h"

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {
struct TraceState {
    std::FILE* file = nullptr;
    std::string path;
    std::string error;  // the first failure to write the file
    std::function<void(const std::string&)> sink;
};
TraceState& state() {
    static TraceState s;
    return s;
}
}  // namespace

bool Trace::open(const std::string& path) {
    close();
    // Cleared after close, so that error() speaks only of the new file.
    state().error.clear();
    state().path = path;
    std::string why;
    state().file = openOutputFile(path, why);
    if (!state().file) {
        state().error = "cannot write the trace " + path + " (" + why + ")";
        return false;
    }
    return true;
}

const std::string& Trace::error() {
    return state().error;
}

void Trace::setSink(std::function<void(const std::string&)> sink) {
    state().sink = std::move(sink);
}

bool Trace::close() {
    if (state().file && std::fclose(state().file) != 0 && state().error.empty())
        state().error =
            "cannot write the trace " + state().path + " (" + std::strerror(errno) + ")";
    // A stream cannot be used again after fclose, even a failed one.
    state().file = nullptr;
    return state().error.empty();
}

bool Trace::enabled() {
    return state().file != nullptr || static_cast<bool>(state().sink);
}

void Trace::event(const std::string& ev, const Fields& fields) {
    if (!enabled()) return;
    Fields line;
    line["t"] = toSeconds(Director::get().now());
    line["ev"] = ev;
    if (fields.is_object()) {
        // A field named "t" or "ev" replaces the value set above.
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    }
    // Invalid UTF-8 in a text is replaced rather than aborting the trace.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The sink gets the line without the newline that the file needs.
    if (state().sink) state().sink(text);
    if (state().file) {
        text += '\n';
        // Flushing at every event hands each line to the system at once and shows a write error
        // early; later events are still tried after a failure.
        if ((std::fwrite(text.data(), 1, text.size(), state().file) != text.size() ||
             std::fflush(state().file) != 0) &&
            state().error.empty()) {
            state().error =
                "cannot write the trace " + state().path + " (" + std::strerror(errno) + ")";
        }
    }
}

}  // namespace engine
