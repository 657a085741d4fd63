/*
 * Holds the one player the process uses and a player that only turns each call into a trace event.
 * The holder creates that recording player on first use.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/AudioTrace.h"

namespace engine {

namespace {
std::unique_ptr<AudioPlayer>& player() {
    static std::unique_ptr<AudioPlayer> p = std::make_unique<RecordingAudioPlayer>();
    return p;
}
}  // namespace

AudioPlayer& AudioPlayer::get() {
    return *player();
}
// A null player is ignored, so get() has a player to return. Installing destroys the previous one,
// which ends references taken earlier from get().
void AudioPlayer::install(std::unique_ptr<AudioPlayer> p) {
    if (p) player() = std::move(p);
}

void RecordingAudioPlayer::preloadMusic(const std::string& path) {
    traceAudio("preloadMusic", path);
}
void RecordingAudioPlayer::preloadEffect(const std::string& path) {
    traceAudio("preloadEffect", path);
}
void RecordingAudioPlayer::playMusic(const std::string& path) {
    traceAudio("playMusic", path);
}
void RecordingAudioPlayer::playEffect(const std::string& path) {
    traceAudio("playEffect", path);
}
void RecordingAudioPlayer::pauseMusic() {
    traceAudio("pauseMusic");
}
void RecordingAudioPlayer::resumeMusic() {
    traceAudio("resumeMusic");
}

}  // namespace engine
