/*
 * Measures loudness by filtering each channel through two biquads, adding the squared outputs into
 * one power track, and averaging that over overlapping blocks. Two gating passes then choose which
 * blocks count towards the result. The averaging is done on power, and decibels serve for the
 * gates and the final figure.
 */
#include "tools/assetgen/Loudness.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// A second-order filter that remembers its last two inputs and outputs. The state belongs to one
// signal, so each channel needs fresh instances.
struct Biquad {
    double b0, b1, b2, a1, a2;  // normalised so that a0 is 1
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value moves along before the newer one overwrites it.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting for any sample rate, by the bilinear transform of their
// analogue prototypes (at 48 kHz they give the published coefficients).
Biquad highShelf(int sampleRate) {
    constexpr double gainDb = 3.999843853973347;
    constexpr double q = 0.7071752369554196;
    constexpr double corner = 1681.974450955533;
    // The tangent compensates for the frequency warping of the bilinear transform, so the corner
    // lands where intended; it has to lie below half the sample rate.
    const double k = std::tan(M_PI * corner / sampleRate);
    const double vh = std::pow(10.0, gainDb / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

Biquad highPass(int sampleRate) {
    constexpr double q = 0.5003270373238773;
    constexpr double corner = 38.13547087602444;
    const double k = std::tan(M_PI * corner / sampleRate);
    const double a0 = 1 + k / q + k * k;
    return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

double blockLoudness(double meanSquare) {
    // The floor keeps the logarithm finite for digital silence. A mean square of 0.01 gives
    // -20.691.
    return -0.691 + 10 * std::log10(std::max(meanSquare, 1e-20));
}

}  // namespace

double integratedLoudness(const std::vector<std::vector<double>>& channels, int sampleRate) {
    constexpr double silent = -70;
    if (channels.empty()) return silent;
    const size_t length = channels.front().size();
    const auto block = static_cast<size_t>(0.4 * sampleRate);
    // At 48 kHz a block is 19200 samples and the hop 4800, so one second yields 7 blocks. A tail
    // too short for a full block is left out.
    const size_t hop = block / 4;
    if (length < block) return silent;

    // The weighted signal's square, summed over the channels.
    std::vector<double> power(length, 0.0);
    for (const auto& samples : channels) {
        Biquad shelf = highShelf(sampleRate);
        Biquad pass = highPass(sampleRate);
        for (size_t i = 0; i < length; ++i) {
            const double y = pass(shelf(samples[i]));
            power[i] += y * y;
        }
    }
    std::vector<double> blocks;
    for (size_t start = 0; start + block <= length; start += hop) {
        double sum = 0;
        for (size_t i = start; i < start + block; ++i) sum += power[i];
        blocks.push_back(sum / static_cast<double>(block));
    }
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double ms : blocks) {
            if (blockLoudness(ms) > gate) {
                sum += ms;
                ++n;
            }
        }
        // Zero tells the caller that no block passed the gate.
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const double absolute = gatedMean(silent);
    if (absolute <= 0) return silent;
    // If the first pass averages 0.01, that reads -20.691 and the second gate sits at -30.691.
    const double relative = gatedMean(blockLoudness(absolute) - 10);
    return relative > 0 ? blockLoudness(relative) : silent;
}

double toDecibels(double ratio) {
    // The factor is 20 because the ratio is of amplitudes: 0.5 gives about -6.02. Zero is floored
    // and gives -400.
    return 20 * std::log10(std::max(ratio, 1e-20));
}

double fromDecibels(double decibels) {
    return std::pow(10.0, decibels / 20);
}

}  // namespace assetgen
