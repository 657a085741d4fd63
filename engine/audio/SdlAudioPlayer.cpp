/*
 * Plays music and effects through SDL_mixer, tracing calls before checking whether the device is
 * open. Files are decoded on first use into two maps that own them until the destructor. Three
 * flags decide whether the track sounds: suspended_ for the app being away, gamePaused_ for the
 * game's own pause, and resumeOnReturn_ for what resume() must restart. The play, pause and resume
 * calls keep them in step, so lifecycle and game pauses do not undo each other.
 */
#include "engine/audio/SdlAudioPlayer.h"

#include "engine/audio/AudioTrace.h"
#include "engine/core/Assets.h"
#include "engine/core/Console.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine {

SdlAudioPlayer::SdlAudioPlayer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Console::write(std::string("audio unavailable: ") + SDL_GetError());
        return;
    }
    // Without mp3 support the tracks fail one by one, each with its own line.
    Mix_Init(MIX_INIT_MP3);
    // A failure here undoes the initialisation above by hand, because open_ stays false and the
    // destructor then does nothing.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        Console::write(std::string("audio unavailable: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    open_ = true;
}

SdlAudioPlayer::~SdlAudioPlayer() {
    if (!open_) return;
    // Playback stops before the decoded data is freed, and the data is freed before the mixer
    // closes.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, m] : musics_) {
        if (m) Mix_FreeMusic(m);
    }
    for (auto& [path, c] : chunks_) {
        if (c) Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Music* SdlAudioPlayer::music(const std::string& path) {
    auto it = musics_.find(path);
    if (it != musics_.end()) return it->second;
    Mix_Music* m = nullptr;
    if (auto full = Assets::resolve(path)) {
        m = Mix_LoadMUS(full->c_str());
        if (!m) Console::write("music cannot be decoded: " + *full + " (" + Mix_GetError() + ")");
    } else {
        Console::write("music not found: " + path);
    }
    // A failure is stored too, as null, so a missing file is searched for and reported once, not
    // at each play.
    musics_[path] = m;
    return m;
}

Mix_Chunk* SdlAudioPlayer::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (auto full = Assets::resolve(path)) {
        c = Mix_LoadWAV(full->c_str());
        if (!c)
            Console::write("sound effect cannot be decoded: " + *full + " (" + Mix_GetError() +
                           ")");
    } else {
        Console::write("sound effect not found: " + path);
    }
    chunks_[path] = c;
    return c;
}

void SdlAudioPlayer::preloadMusic(const std::string& path) {
    traceAudio("preloadMusic", path);
    if (open_) music(path);
}

void SdlAudioPlayer::preloadEffect(const std::string& path) {
    traceAudio("preloadEffect", path);
    if (open_) chunk(path);
}

void SdlAudioPlayer::playMusic(const std::string& path) {
    traceAudio("playMusic", path);
    if (!open_) return;
    // The old track stops and its state is cleared before the new one loads, so a file that fails
    // leaves silence and an empty currentMusic_.
    Mix_HaltMusic();
    currentMusic_.clear();
    gamePaused_ = false;
    Mix_Music* m = music(path);
    if (!m) return;
    // -1 loops without end.
    if (Mix_PlayMusic(m, -1) != 0) {
        Console::write("music cannot be played: " + path + " (" + Mix_GetError() + ")");
        return;
    }
    currentMusic_ = path;
    // Started while the app is away: it is heard once the app is back.
    if (suspended_) {
        Mix_PauseMusic();
        resumeOnReturn_ = true;
    }
}

void SdlAudioPlayer::playEffect(const std::string& path) {
    traceAudio("playEffect", path);
    // An effect asked for while the app is away is dropped, not queued; it has been traced by
    // then.
    if (!open_ || suspended_) return;
    // -1 picks a free channel among the 16 allocated; with all of them busy the effect is not
    // heard.
    if (Mix_Chunk* c = chunk(path)) Mix_PlayChannel(-1, c, 0);
}

void SdlAudioPlayer::pauseMusic() {
    traceAudio("pauseMusic");
    if (!open_) return;
    Mix_PauseMusic();
    gamePaused_ = true;
    // A pause that arrives while the app is away also cancels the restart that resume() would have
    // done.
    resumeOnReturn_ = false;
}

void SdlAudioPlayer::resumeMusic() {
    traceAudio("resumeMusic");
    if (!open_ || currentMusic_.empty()) return;
    gamePaused_ = false;
    // While the app is away only the wish is noted; resume() starts the sound.
    if (suspended_) {
        resumeOnReturn_ = true;
    } else {
        Mix_ResumeMusic();
    }
}

void SdlAudioPlayer::suspend() {
    if (suspended_) return;
    suspended_ = true;
    if (!open_) return;
    // Only a track the game had not paused is marked. With gamePaused_ set, the flag is false and
    // resume() leaves the music paused.
    resumeOnReturn_ = !currentMusic_.empty() && !gamePaused_;
    if (resumeOnReturn_) {
        traceAudio("pauseMusic");
        Mix_PauseMusic();
    }
    Mix_Pause(-1);
}

void SdlAudioPlayer::resume() {
    if (!suspended_) return;
    suspended_ = false;
    if (!open_) return;
    Mix_Resume(-1);
    if (resumeOnReturn_) {
        traceAudio("resumeMusic");
        Mix_ResumeMusic();
    }
    resumeOnReturn_ = false;
}

bool SdlAudioPlayer::musicAudible() const {
    // SDL_mixer counts paused music as playing, so both questions are needed.
    return open_ && !currentMusic_.empty() && Mix_PlayingMusic() && !Mix_PausedMusic();
}

}  // namespace engine
