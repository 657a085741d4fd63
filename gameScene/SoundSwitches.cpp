/*
 * Shows and flips the two sound switches. Each flip changes the shared flag first, then the
 * button's image, and stores the flag last.
 */
#include "gameScene/SoundSwitches.h"

#include "engine/audio/AudioPlayer.h"
#include "game/Music.h"
#include "game/Preferences.h"
#include "gameScene/ImageButton.h"

namespace gameScene {

const char* effectSwitchImage() {
    return game::IsOnEffect ? kEffectOnImage : kEffectOffImage;
}
const char* musicSwitchImage() {
    return game::IsOnMusic ? kMusicOnImage : kMusicOffImage;
}

void flipEffectSwitch(ImageButton& button) {
    game::IsOnEffect = !game::IsOnEffect;
    // Must follow the flip, because the image is chosen from the flag.
    button.setImage(effectSwitchImage());
    game::Preferences::write(game::Preferences::IsOnEffect, game::IsOnEffect);
}

void flipMusicSwitch(ImageButton& button, const std::string& musicWhenOn) {
    if (game::IsOnMusic) {
        game::IsOnMusic = false;
        button.setImage(kMusicOffImage);
        engine::AudioPlayer::get().pauseMusic();
    } else {
        game::IsOnMusic = true;
        button.setImage(kMusicOnImage);
        // Asks for the given track by name, so the caller decides what plays, whatever was paused
        // before.
        game::Music::playMusic(musicWhenOn);
    }
    game::Preferences::write(game::Preferences::IsOnMusic, game::IsOnMusic);
}

}  // namespace gameScene
