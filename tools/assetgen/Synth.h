// The instruments: simple additive, FM and plucked-string voices, and drums made from noise
// and pitch sweeps. Each note is rendered on its own into a mono buffer.
#pragma once

#include "tools/assetgen/Song.h"

#include <cstdint>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;  // Hz, for every sound of the game

// Renders one note of `voice` at `frequency` Hz held for `gate` seconds, including its
// release tail. Noise comes from a generator seeded with `seed`, so a note always sounds the
// same. Throws AssetError for an unknown voice type.
std::vector<double> renderNote(const Voice& voice, double frequency, double gate, double velocity,
                               std::uint64_t seed);

// Equal-tempered frequency of a MIDI note number (69 is A 440 Hz).
double midiFrequency(int midi);

}  // namespace assetgen
