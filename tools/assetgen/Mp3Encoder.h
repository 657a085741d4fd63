// MP3 through libmp3lame: constant bit rate, 44100 Hz, with the Info tag that records the
// encoder's delay and padding (gapless decoders trim both). LAME adds no dither and no
// randomness, so equal samples give equal bytes.
#pragma once

#include "tools/assetgen/SongRenderer.h"

#include <string>

namespace assetgen {

std::string encodeMp3(const Pcm& pcm, int bitrateKbps);

}  // namespace assetgen
