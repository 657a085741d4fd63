// The effect and music switches, as the title screen and the pause panel both show them:
// the image of the current state, and what a release does (flip, show, play or pause, store).
#pragma once

#include <string>

namespace gameScene {

class ImageButton;

inline constexpr const char* kEffectOnImage = "pauseui/effectBtn_1.png";
inline constexpr const char* kEffectOffImage = "pauseui/effectBtn_2.png";
inline constexpr const char* kMusicOnImage = "pauseui/musicBtn_1.png";
inline constexpr const char* kMusicOffImage = "pauseui/musicBtn_2.png";

// The image each switch shows for the switches' current state.
const char* effectSwitchImage();
const char* musicSwitchImage();

// The effect switch's release: flips the effects, shows the new state, stores it.
void flipEffectSwitch(ImageButton& button);
// The music switch's release: turning music off pauses what plays; turning it on starts the
// screen's own track (`musicWhenOn`: "main" on the title, "game" over a run); then stores it.
void flipMusicSwitch(ImageButton& button, const std::string& musicWhenOn);

}  // namespace gameScene
