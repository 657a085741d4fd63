// The generator's parts on small inputs: the song reader's errors, the loop renderer's ring,
// the tempo nudge and the atlas packer.
#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/SheetPacker.h"
#include "tools/assetgen/Song.h"
#include "tools/assetgen/SongRenderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>

namespace plimzo::test {
namespace {

namespace fs = std::filesystem;
using assetgen::AssetError;

class SongFile : public ::testing::Test {
protected:
    void TearDown() override { fs::remove(path); }
    assetgen::Song load(const std::string& text) {
        std::ofstream(path) << text;
        return assetgen::loadSong(path);
    }
    // The message of the error that loading `text` gives, or "" when it loads.
    std::string errorOf(const std::string& text) {
        try {
            load(text);
        } catch (const AssetError& e) {
            return e.what();
        }
        return "";
    }
    fs::path path =
        fs::temp_directory_path() / ("plimzo-song-" + std::to_string(::getpid()) + ".song");
};

const char* kHeader =
    "tempo 120\nbeats 4\nbars 1\nvoice v organ harmonics=1 attack=0.001 decay=1 sustain=1 "
    "release=0.4 level=0.5\n";

TEST_F(SongFile, ReadsNotesChordsAndRepeats) {
    const assetgen::Song song =
        load(std::string(kHeader) + "bars 2\npart v\n*2 | c4+e4:8 r:4 a4:4 |\n");
    ASSERT_EQ(song.notes.size(), 6u);
    EXPECT_EQ(song.notes[0].midi, 60);
    EXPECT_EQ(song.notes[1].midi, 64);
    EXPECT_EQ(song.notes[2].midi, 69);
    EXPECT_EQ(song.notes[2].startStep, 12);
    EXPECT_EQ(song.notes[5].startStep, 28);
    EXPECT_EQ(song.notes[0].lengthSteps, 8);
}

struct BadSong {
    const char* lines;    // after the header
    const char* message;  // part of the error
};

void PrintTo(const BadSong& b, std::ostream* os) {
    *os << b.lines;
}

class BadSongTest : public SongFile, public ::testing::WithParamInterface<BadSong> {};

TEST_P(BadSongTest, NamesTheLineAndTheMistake) {
    const std::string error = errorOf(std::string(kHeader) + GetParam().lines);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_NE(error.find(".song:"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Songs, BadSongTest,
    ::testing::Values(BadSong{"part v\n| c4:8 c4:4 |\n", ":6: a bar has 12 sixteenths, not 16"},
                      BadSong{"part v\n| c4:8 k4:8 |\n", ":6: 'k4' is not a note"},
                      BadSong{"part v\n| c4:8 c4 |\n", ":6: 'c4' needs a length"},
                      BadSong{"part w\n| c4:16 |\n", ":5: 'part' needs a voice defined above"},
                      BadSong{"hits v\n| x..y............ |\n", ":6: hit 'y' is not x, o or ."},
                      BadSong{"bars 2\npart v\n| c4:16 |\n",
                              "part v has 16 sixteenths, the piece has 32"},
                      BadSong{"tempo fast\n", ":5: 'fast' is not a number"}));

// A note that rings past the end of a loop goes on at its start: the ring has no edge.
TEST_F(SongFile, LoopTailsWrapToTheStart) {
    const assetgen::Song loop = load(std::string(kHeader) + "loop yes\npart v\n| r:15 a4:1 |\n");
    const assetgen::Pcm pcm = assetgen::renderSong(loop);
    ASSERT_EQ(pcm.channels, 2);
    double head = 0;
    for (size_t i = 0; i < 2000; ++i)
        head = std::max(head, std::abs(static_cast<double>(pcm.samples[i * 2])));
    EXPECT_GT(head, 3000) << "the release of the last note is missing from the loop's start";
    EXPECT_EQ(pcm.frames() % 1152, 0u);
}

// An effect is not a loop: it lasts as long as its last tail and ends in silence.
TEST_F(SongFile, EffectsKeepTheirTailAfterTheLastBar) {
    const assetgen::Song effect =
        load(std::string(kHeader) + "loop no\nchannels 1\npart v\n| r:15 a4:1 |\n");
    const assetgen::Pcm pcm = assetgen::renderSong(effect);
    ASSERT_EQ(pcm.channels, 1);
    const size_t bar = static_cast<size_t>(44100 * 2.0);  // 4 beats at 120 a minute
    EXPECT_GT(pcm.frames(), bar + 44100 / 4);
    EXPECT_LT(std::abs(pcm.samples.back()), 200);
}

// The tempo is nudged so that a loop fills whole MP3 frames, by under 1% (a one-bar loop
// has the coarsest choice).
TEST(TempoNudge, MakesWholeFramesCloseToTheWrittenTempo) {
    for (double tempo : {60.0, 99.0, 100.0, 128.0, 140.0, 171.0}) {
        for (int steps : {16, 48, 192, 256}) {
            const int perStep = assetgen::samplesPerStep(tempo, steps);
            EXPECT_EQ(static_cast<long>(perStep) * steps % 1152, 0) << tempo << " " << steps;
            const double played = 44100.0 * 60 / (perStep * 4);
            EXPECT_NEAR(played / tempo, 1.0, 0.01) << tempo << " " << steps;
        }
    }
}

TEST(AtlasPacker, KeepsFramesApartInsideTheAtlas) {
    std::vector<assetgen::PackedRect> sizes;
    for (int i = 0; i < 40; ++i) sizes.push_back({0, 0, 20 + (i * 37) % 90, 15 + (i * 53) % 70});
    const assetgen::PackedAtlas atlas = assetgen::packRects(sizes, 2, 4096);
    ASSERT_EQ(atlas.rects.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto& a = atlas.rects[i];
        EXPECT_EQ(a.width, sizes[i].width);
        EXPECT_EQ(a.height, sizes[i].height);
        EXPECT_GE(a.x, 2);
        EXPECT_GE(a.y, 2);
        EXPECT_LE(a.x + a.width, atlas.width);
        EXPECT_LE(a.y + a.height, atlas.height);
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            const auto& b = atlas.rects[j];
            const bool apart = a.x + a.width + 2 <= b.x || b.x + b.width + 2 <= a.x ||
                               a.y + a.height + 2 <= b.y || b.y + b.height + 2 <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST(AtlasPacker, RefusesFramesTooBigForTheLargestAtlas) {
    EXPECT_THROW(assetgen::packRects({{0, 0, 5000, 10}}, 2, 4096), AssetError);
    EXPECT_THROW(
        assetgen::packRects(std::vector<assetgen::PackedRect>(20, {0, 0, 1000, 1000}), 2, 4096),
        AssetError);
}

}  // namespace
}  // namespace plimzo::test
