#include "engine/core/Trace.h"

#include "engine/core/Console.h"
#include "engine/core/Director.h"

#include <cstdio>

namespace engine {

namespace {
struct TraceState {
    std::FILE* file = nullptr;
    std::function<void(const std::string&)> sink;
};
TraceState& state() {
    static TraceState s;
    return s;
}
}  // namespace

bool Trace::open(const std::string& path) {
    close();
    state().file = std::fopen(path.c_str(), "w");
    if (!state().file) {
        Console::write("trace: cannot write " + path);
        return false;
    }
    return true;
}

void Trace::setSink(std::function<void(const std::string&)> sink) {
    state().sink = std::move(sink);
}

void Trace::close() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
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
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    }
    // Invalid UTF-8 in a text is replaced rather than aborting the trace.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (state().sink) state().sink(text);
    if (state().file) {
        std::fwrite(text.data(), 1, text.size(), state().file);
        std::fputc('\n', state().file);
        std::fflush(state().file);
    }
}

}  // namespace engine
