#include "engine/audio/AudioPlayer.h"

#include "engine/core/Trace.h"

namespace engine {

namespace {
std::unique_ptr<AudioPlayer>& player() {
    static std::unique_ptr<AudioPlayer> p = std::make_unique<RecordingAudioPlayer>();
    return p;
}

void record(const char* op, const std::string* file) {
    Trace::Fields f;
    f["op"] = op;
    if (file) f["file"] = *file;
    Trace::event("audio", f);
}
}  // namespace

AudioPlayer& AudioPlayer::get() { return *player(); }
void AudioPlayer::install(std::unique_ptr<AudioPlayer> p) {
    if (p) player() = std::move(p);
}

void RecordingAudioPlayer::preloadMusic(const std::string& path) { record("preloadMusic", &path); }
void RecordingAudioPlayer::preloadEffect(const std::string& path) { record("preloadEffect", &path); }
void RecordingAudioPlayer::playMusic(const std::string& path) { record("playMusic", &path); }
void RecordingAudioPlayer::playEffect(const std::string& path) { record("playEffect", &path); }
void RecordingAudioPlayer::pauseMusic() { record("pauseMusic", nullptr); }
void RecordingAudioPlayer::resumeMusic() { record("resumeMusic", nullptr); }

}  // namespace engine
