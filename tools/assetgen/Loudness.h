// Integrated loudness of a sound in LUFS: K-weighting (a high shelf near 1.7 kHz and a high
// pass near 38 Hz), the mean square of 400 ms blocks that overlap by three quarters, an
// absolute gate at -70 LUFS and a relative gate 10 LU below the blocks that passed it; the
// channels are summed with equal weight. A full-scale 1 kHz sine in one channel reads
// -3.01 LUFS.
#pragma once

#include <vector>

namespace assetgen {

// `channels` holds one buffer per channel, all as long, in full scale units (-1..1), at
// `sampleRate` Hz. A sound shorter than one block, or silent, reads -70 LUFS.
double integratedLoudness(const std::vector<std::vector<double>>& channels, int sampleRate);

// Decibels of a full-scale ratio (20 log10), and back.
double toDecibels(double ratio);
double fromDecibels(double decibels);

}  // namespace assetgen
