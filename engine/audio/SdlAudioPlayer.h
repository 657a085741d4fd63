// The audio player of the desktop: SDL2_mixer with one music channel (looping tracks,
// mp3 included) and one-shot effects on free mixer channels. Files are found through the
// asset search list and decoded once. A missing or undecodable file gives one console line
// and plays nothing; with no audio device at all every call is only traced.
//
// The platform's lifecycle (focus loss, background) goes through suspend() and resume():
// a track that was playing carries on afterwards, one that the game had paused stays paused.
#pragma once

#include "engine/audio/AudioPlayer.h"

#include <map>
#include <string>

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace engine {

class SdlAudioPlayer : public AudioPlayer {
public:
    // Opens the audio device (one console line when there is none).
    SdlAudioPlayer();
    ~SdlAudioPlayer() override;
    SdlAudioPlayer(const SdlAudioPlayer&) = delete;
    SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

    void preloadMusic(const std::string& path) override;
    void preloadEffect(const std::string& path) override;
    void playMusic(const std::string& path) override;
    void playEffect(const std::string& path) override;
    void pauseMusic() override;
    void resumeMusic() override;

    // The app left the foreground: everything that sounds is paused.
    void suspend() override;
    // The app is back: what suspend() paused carries on.
    void resume() override;

    // Whether the audio device is open.
    bool deviceOpen() const { return open_; }
    // The track on the music channel ("" when none) and whether it is audible now.
    const std::string& currentMusic() const { return currentMusic_; }
    bool musicAudible() const;

private:
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);

    bool open_ = false;
    bool suspended_ = false;
    bool resumeOnReturn_ = false;  // the track was audible when the app left
    bool gamePaused_ = false;      // the game itself paused the track
    std::string currentMusic_;
    std::map<std::string, Mix_Music*> musics_;  // null for a file that failed
    std::map<std::string, Mix_Chunk*> chunks_;  // null for a file that failed
};

}  // namespace engine
