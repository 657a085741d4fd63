// The platform's audio player: one looping music channel and one-shot effects.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void preloadMusic(const std::string& path) = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    // Starts `path` looping on the music channel; whatever was there stops.
    virtual void playMusic(const std::string& path) = 0;
    virtual void playEffect(const std::string& path) = 0;
    virtual void pauseMusic() = 0;
    // Lifecycle only (focus back): carries on a track that focus loss paused.
    virtual void resumeMusic() = 0;

    // The app left the foreground: whatever sounds stops until resume(). By default the
    // music pauses; a player that also holds effects or a device pauses those too.
    virtual void suspend() { pauseMusic(); }
    // The app is back: what suspend() paused carries on.
    virtual void resume() { resumeMusic(); }

    // The process's player (a recording one until the platform installs its own).
    static AudioPlayer& get();
    static void install(std::unique_ptr<AudioPlayer> player);
};

// Writes every call as an `audio` trace event and plays nothing: the headless runner's and
// the tests' player.
class RecordingAudioPlayer : public AudioPlayer {
public:
    void preloadMusic(const std::string& path) override;
    void preloadEffect(const std::string& path) override;
    void playMusic(const std::string& path) override;
    void playEffect(const std::string& path) override;
    void pauseMusic() override;
    void resumeMusic() override;
};

}  // namespace engine
