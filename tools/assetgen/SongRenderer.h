// Turns a song into 16-bit PCM at 44100 Hz.
//
// A loop is mixed on a ring exactly one loop long: a note that rings past the loop's end
// goes on at its start, and so do the echoes, so the last sample leads into the first as
// smoothly as any two neighbours. The loop is also a whole number of MP3 frames (1152
// samples): the tempo is nudged, by far less than anyone can hear, until the bars fit. The
// encoder then adds only its fixed delay before the music and pads the last frame, and the
// encoded file records both in its Info tag, which gapless decoders (mpg123, which SDL_mixer
// uses) honour: every pass of the loop plays exactly the rendered samples, with no gap.
#pragma once

#include "tools/assetgen/Song.h"

#include <cstdint>
#include <vector>

namespace assetgen {

struct Pcm {
    int channels = 2;                   // interleaved when 2
    std::vector<std::int16_t> samples;  // frames x channels
    double secondsPerStep = 0;          // a sixteenth, after the nudge
    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

Pcm renderSong(const Song& song);

// Sixteenths of this many samples make a loop of `steps` sixteenths a whole number of
// 1152-sample MP3 frames, as close as possible to the written tempo.
int samplesPerStep(double tempo, int steps);

}  // namespace assetgen
