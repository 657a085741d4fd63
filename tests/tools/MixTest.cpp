// The mix as the player hears it: an effect over a music track never reaches full scale, and
// the title and run tracks are equally loud.
#include "tests/tools/GeneratedFiles.h"
#include "tools/assetgen/Loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace plimzo::test {
namespace {

constexpr int kRate = 44100;

std::vector<double> toUnit(const std::vector<std::int16_t>& s) {
    std::vector<double> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = s[i] / 32768.0;
    return out;
}

struct Track {
    std::vector<std::int16_t> left, right;
};

Track loadTrack(const char* file) {
    const Sound sound = decodeMp3(resPath(file));
    return {sound.played(false), sound.played(true)};
}

// The loudest mixed sample of `effect` (mono, played on both channels, as the mixer does)
// started at any sample of the looping `track`. Over all offsets every track sample meets
// every effect sample, so the worst offset puts the track's extreme under the effect's
// extreme of the same sign; the mix is built at that offset and its own peak measured.
double worstMixedPeak(const Track& track, const std::vector<std::int16_t>& effect) {
    int worst = 0;
    for (const auto* channel : {&track.left, &track.right}) {
        const std::vector<std::int16_t>& m = *channel;
        const size_t n = m.size();
        for (bool up : {true, false}) {
            auto trackAt =
                up ? std::max_element(m.begin(), m.end()) : std::min_element(m.begin(), m.end());
            auto effectAt = up ? std::max_element(effect.begin(), effect.end())
                               : std::min_element(effect.begin(), effect.end());
            const size_t j = static_cast<size_t>(trackAt - m.begin());
            const size_t i = static_cast<size_t>(effectAt - effect.begin());
            const size_t offset = (j + n - i % n) % n;
            for (size_t k = 0; k < effect.size(); ++k) {
                const int mixed = m[(offset + k) % n] + effect[k];
                worst = std::max(worst, std::abs(mixed));
            }
        }
    }
    return worst / 32768.0;
}

TEST(MixTest, NoEffectOverAnyTrackComesWithin1DbOfFullScale) {
    for (const char* music : {"music/main.mp3", "music/back.mp3"}) {
        const Track track = loadTrack(music);
        ASSERT_GT(track.left.size(), static_cast<size_t>(kRate)) << music;
        for (const char* effectFile : {"music/hurt.mp3", "music/click.mp3"}) {
            const std::vector<std::int16_t> effect = decodeMp3(resPath(effectFile)).played();
            ASSERT_FALSE(effect.empty()) << effectFile;
            const double peakDb = assetgen::toDecibels(worstMixedPeak(track, effect));
            EXPECT_LT(peakDb, -1.0) << effectFile << " over " << music;
        }
    }
}

TEST(MixTest, TitleAndRunTracksAreEquallyLoud) {
    double loudness[2];
    int k = 0;
    for (const char* music : {"music/main.mp3", "music/back.mp3"}) {
        const Track track = loadTrack(music);
        loudness[k++] =
            assetgen::integratedLoudness({toUnit(track.left), toUnit(track.right)}, kRate);
    }
    EXPECT_LE(std::abs(loudness[0] - loudness[1]), 1.0)
        << "title " << loudness[0] << " LUFS, run " << loudness[1] << " LUFS";
}

// The measure itself, on signals whose loudness is known: a full-scale 1 kHz sine in one
// channel reads -3.01 LUFS; the level moves the reading one for one; silence around a sound
// is gated away; the same sine in both channels counts twice.
TEST(LoudnessTest, ReadsKnownSignalsAsTheStandardDoes) {
    struct Case {
        const char* what;
        double amplitude;
        bool bothChannels;
        double silentSeconds;  // after 5 s of sine
        double expected;       // LUFS
        double tolerance;      // LU
    };
    // Blocks that straddle the end of the sine pass the gates at part level.
    const Case cases[] = {{"full scale, one channel", 1, false, 0, -3.01, 0.05},
                          {"20 dB lower", 0.1, false, 0, -23.01, 0.05},
                          {"followed by as much silence", 1, false, 5, -3.01, 0.2},
                          {"in both channels", 1, true, 0, 0.0, 0.05}};
    for (const Case& c : cases) {
        const auto sound = static_cast<size_t>(5 * kRate);
        const auto total = sound + static_cast<size_t>(c.silentSeconds * kRate);
        std::vector<double> left(total, 0.0), right(total, 0.0);
        for (size_t i = 0; i < sound; ++i) {
            left[i] = c.amplitude * std::sin(2 * M_PI * 997 * static_cast<double>(i) / kRate);
            if (c.bothChannels) right[i] = left[i];
        }
        EXPECT_NEAR(assetgen::integratedLoudness({left, right}, kRate), c.expected, c.tolerance)
            << c.what;
    }
    EXPECT_EQ(assetgen::integratedLoudness({std::vector<double>(kRate, 0.0)}, kRate), -70)
        << "silence";
}

}  // namespace
}  // namespace plimzo::test
