/*
 * Builds the `audio` trace event; both overloads return before filling any fields when tracing is
 * off, so an untraced call costs little.
 */
#include "engine/audio/AudioTrace.h"

#include "engine/core/Trace.h"

namespace engine {

void traceAudio(const char* op) {
    if (!Trace::enabled()) return;
    Trace::Fields f;
    f["op"] = op;
    Trace::event("audio", f);
}

void traceAudio(const char* op, const std::string& file) {
    if (!Trace::enabled()) return;
    Trace::Fields f;
    f["op"] = op;
    f["file"] = file;
    Trace::event("audio", f);
}

}  // namespace engine
