// Sound by type: the two sound switches and the four files behind the types. Screens ask for
// "main", "game" (music, looping), "click" or "hurt" (effects, once), never for a file.
#pragma once

#include <string>

namespace game {

extern bool IsOnMusic;   // music tracks may play; read once from the preferences at init
extern bool IsOnEffect;  // effects may play; read once from the preferences at init

namespace Music {

inline constexpr const char* mainPath = "music/main.mp3";     // "main": the title's track
inline constexpr const char* backPath = "music/back.mp3";     // "game": the run's track
inline constexpr const char* hurtPath = "music/hurt.mp3";     // "hurt": the runner's death
inline constexpr const char* buttonPath = "music/click.mp3";  // "click": every button press

// Reads the two switches from the preference store (both default to on). Once per process.
void init();
// Asks the platform to load the four files ahead of use.
void preload();
// Starts the looping track of `type` ("main" or "game") if music is on; other types: nothing.
void playMusic(const std::string& type);
// Plays the effect of `type` ("hurt" or "click") once if effects are on; other types: nothing.
void playSound(const std::string& type);

}  // namespace Music
}  // namespace game
