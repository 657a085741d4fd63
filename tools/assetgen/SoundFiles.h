// The game's four sounds: music/main.mp3 and music/back.mp3 (loops), music/hurt.mp3 and
// music/click.mp3 (effects), each from its assets/music/*.song.
#pragma once

#include "tools/assetgen/Job.h"

#include <string>

namespace assetgen {

// Renders assets/music/NAME.song into res/music/NAME.mp3.
void makeSound(const JobContext& context, const std::string& name);

}  // namespace assetgen
