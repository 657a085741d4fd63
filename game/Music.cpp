/*
 * Maps a sound type to one of four file paths and hands it to the audio player when the matching
 * switch is on. Both switches start as true until init replaces them with the stored values, so
 * init has to run before the first play call for a stored "off" to count.
 */
#include "game/Music.h"

#include "engine/audio/AudioPlayer.h"
#include "game/Preferences.h"

namespace game {

bool IsOnMusic = true;
bool IsOnEffect = true;

namespace Music {

void init() {
    IsOnMusic = Preferences::read(Preferences::IsOnMusic);
    IsOnEffect = Preferences::read(Preferences::IsOnEffect);
}

void preload() {
    // Effects and music preload through separate calls, matching the call that later plays each
    // path.
    auto& player = engine::AudioPlayer::get();
    player.preloadEffect(hurtPath);
    player.preloadMusic(backPath);
    player.preloadMusic(mainPath);
    player.preloadEffect(buttonPath);
}

void playMusic(const std::string& type) {
    // A track already playing is left alone while music is off.
    if (!IsOnMusic) return;
    if (type == "main") {
        engine::AudioPlayer::get().playMusic(mainPath);
    } else if (type == "game") {
        engine::AudioPlayer::get().playMusic(backPath);
    }
}

void playSound(const std::string& type) {
    if (!IsOnEffect) return;
    if (type == "hurt") {
        engine::AudioPlayer::get().playEffect(hurtPath);
    } else if (type == "click") {
        engine::AudioPlayer::get().playEffect(buttonPath);
    }
}

}  // namespace Music
}  // namespace game
