// The `audio` trace event that every audio player writes for each call that reaches it:
// {"ev":"audio","op":...,"file":path} (no "file" for pauseMusic and resumeMusic).
#pragma once

#include <string>

namespace engine {

// `op` is preloadMusic, preloadEffect, playMusic, playEffect, pauseMusic or resumeMusic.
void traceAudio(const char* op);
void traceAudio(const char* op, const std::string& file);

}  // namespace engine
