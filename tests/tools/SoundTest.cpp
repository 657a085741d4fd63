// The four sounds: MP3 at 44100 Hz; the two music loops at least 20 s long and seamless,
// the two effects short.
#include "tests/tools/GeneratedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace plimzo::test {
namespace {

double rms(const std::vector<std::int16_t>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / count);
}

struct SoundCase {
    const char* file;
    double minSeconds;
    double maxSeconds;
};
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.file;
}

class SoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundTest, DecodesToItsLengthAndIsHeard) {
    const SoundCase& c = GetParam();
    const Sound sound = decodeMp3(resPath(c.file));
    ASSERT_EQ(sound.sampleRate, 44100) << c.file << " is missing or not 44100 Hz MP3";
    const std::vector<std::int16_t> played = sound.played();
    ASSERT_FALSE(played.empty()) << c.file << " has no Info tag with its delay and padding";
    const double seconds = played.size() / 44100.0;
    EXPECT_GE(seconds, c.minSeconds) << c.file;
    EXPECT_LE(seconds, c.maxSeconds) << c.file;
    EXPECT_GT(rms(played, 0, played.size()), 1000) << c.file << " is (nearly) silent";
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundTest,
                         ::testing::Values(SoundCase{"music/main.mp3", 20, 120},
                                           SoundCase{"music/back.mp3", 20, 120},
                                           SoundCase{"music/hurt.mp3", 0.2, 3},
                                           SoundCase{"music/click.mp3", 0.02, 0.5}),
                         [](const auto& testParam) {
                             std::string name = testParam.param.file;
                             return name.substr(6, name.size() - 10);
                         });

class MusicLoopTest : public ::testing::TestWithParam<const char*> {};

// A loop plays its samples again and again: its end must run into its start with no gap
// and no jump, on both channels.
TEST_P(MusicLoopTest, LoopsWithoutAGapOrAClick) {
    const char* file = GetParam();
    const Sound sound = decodeMp3(resPath(file));
    ASSERT_EQ(sound.channels, 2);
    for (bool right : {false, true}) {
        const std::vector<std::int16_t> s = sound.played(right);
        ASSERT_GT(s.size(), 44100u);
        // The loop fills whole MP3 frames: the encoder pads nothing but its own delay.
        EXPECT_EQ((s.size()) % 1152, 0u) << file;
        // No silence on either side of the seam.
        const size_t window = 44100 / 20;
        EXPECT_GT(rms(s, 0, window), 300) << file << " starts with silence";
        EXPECT_GT(rms(s, s.size() - window, window), 300) << file << " ends with silence";
        // The jump across the seam is like a step anywhere inside the music.
        std::vector<int> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        const int typical = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(s.front() - s.back()), typical) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Music, MusicLoopTest,
                         ::testing::Values("music/main.mp3", "music/back.mp3"),
                         [](const auto& testParam) {
                             std::string name = testParam.param;
                             return name.substr(6, name.size() - 10);
                         });

}  // namespace
}  // namespace plimzo::test
