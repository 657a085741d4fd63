// The SDL_mixer player on the dummy audio device: what each call does to the music channel,
// the trace it writes, missing files, and the lifecycle's suspend and resume.
#include "SoundFixture.h"
#include "TestSupport.h"

#include "engine/audio/SdlAudioPlayer.h"
#include "engine/core/Assets.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

using soundfixture::writeWav;

// Checks the SDL_mixer player against the mixer's own state, so playback can be judged without a
// sound being heard. The fixture chooses the audio driver and fills an asset folder with short WAV
// files and one file that cannot be decoded. A test then builds its player as a local, which must
// come after the driver is chosen because the player opens the device as it is built. Results are
// read from the player, from SDL_mixer, from captured trace events or from captured console lines.
class SdlAudioPlayerTest : public testsupport::EngineTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Tests name files relative to this folder, as in "music/a.wav", so the names must match
        // what is written below.
        dir = testsupport::makeAssetFolder("audio");
        std::filesystem::create_directories(dir / "music");
        writeWav(dir / "music" / "a.wav", 2);
        writeWav(dir / "music" / "b.wav", 2);
        writeWav(dir / "music" / "click.wav", 0.1);
        // The file exists but holds plain text, so loading it fails at decoding and not at the
        // lookup.
        std::ofstream(dir / "music" / "broken.mp3") << "not a sound at all";
    }
    void TearDown() override {
        // The players are locals of the test bodies, so they are gone before their files are
        // removed.
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
};

TEST_F(SdlAudioPlayerTest, EveryCallIsTraced) {
    // Started before the player, so that no event it writes can be missed.
    testsupport::TraceCapture trace;
    SdlAudioPlayer player;
    player.preloadMusic("music/a.wav");
    player.preloadEffect("music/click.wav");
    player.playMusic("music/a.wav");
    player.playEffect("music/click.wav");
    player.pauseMusic();
    player.resumeMusic();
    // A null second entry marks a call whose event must have no "file" key at all.
    const char* expected[][2] = {
        {"preloadMusic", "music/a.wav"}, {"preloadEffect", "music/click.wav"},
        {"playMusic", "music/a.wav"},    {"playEffect", "music/click.wav"},
        {"pauseMusic", nullptr},         {"resumeMusic", nullptr}};
    auto events = trace.of("audio");
    // Fatal on a mismatch, because the loop below indexes expected by the number of events.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(events[i]["op"], expected[i][0]);
        if (expected[i][1]) {
            EXPECT_EQ(events[i]["file"], expected[i][1]);
        } else {
            EXPECT_FALSE(events[i].contains("file"));
        }
        EXPECT_TRUE(events[i].contains("t"));
    }
}

TEST_F(SdlAudioPlayerTest, MusicLoopsOnOneChannelAndANewTrackReplacesTheOld) {
    SdlAudioPlayer player;
    ASSERT_TRUE(player.deviceOpen());
    player.playMusic("music/a.wav");
    EXPECT_EQ(player.currentMusic(), "music/a.wav");
    EXPECT_TRUE(player.musicAudible());
    player.playMusic("music/b.wav");
    EXPECT_EQ(player.currentMusic(), "music/b.wav");
    EXPECT_TRUE(player.musicAudible());
    player.pauseMusic();
    EXPECT_FALSE(player.musicAudible());
    // Asked of SDL_mixer directly: the track is held paused, not merely reported as inaudible.
    EXPECT_TRUE(Mix_PausedMusic());
    // Playing again after a pause starts the new track audibly.
    player.playMusic("music/a.wav");
    EXPECT_TRUE(player.musicAudible());
}

TEST_F(SdlAudioPlayerTest, EffectsPlayOnAFreeChannel) {
    SdlAudioPlayer player;
    ASSERT_TRUE(player.deviceOpen());
    // Channel -1 makes Mix_Playing count the busy effect channels; music is not among them.
    EXPECT_EQ(Mix_Playing(-1), 0);
    player.playEffect("music/click.wav");
    player.playEffect("music/click.wav");
    // The same file twice takes two channels, so the second click does not cut off the first.
    EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(SdlAudioPlayerTest, AMissingOrBrokenFileGivesOneLineAndPlaysNothing) {
    struct Case {
        const char* file;
        bool music;
    };
    // The broken file appears twice because music and effects are loaded by different calls.
    for (const Case& c : {Case{"music/absent.mp3", true}, Case{"music/broken.mp3", true},
                          Case{"music/absent.wav", false}, Case{"music/broken.mp3", false}}) {
        SCOPED_TRACE(c.file);
        // A new player for each case, so that nothing kept from one file can affect the next.
        SdlAudioPlayer player;
        // Preload and play both meet the bad file, yet one line is expected in all: the failure is
        // reported once, not per call.
        testsupport::ConsoleCapture console;
        if (c.music) {
            player.preloadMusic(c.file);
            player.playMusic(c.file);
            EXPECT_EQ(player.currentMusic(), "");
            EXPECT_FALSE(player.musicAudible());
        } else {
            player.preloadEffect(c.file);
            player.playEffect(c.file);
            EXPECT_EQ(Mix_Playing(-1), 0);
        }
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_NE(console.lines[0].find(c.file), std::string::npos) << console.lines[0];
    }
}

TEST_F(SdlAudioPlayerTest, AfterTheAppReturnsOnlyTheTrackThatWasPlayingCarriesOn) {
    SdlAudioPlayer player;
    ASSERT_TRUE(player.deviceOpen());
    player.playMusic("music/a.wav");
    player.suspend();
    EXPECT_FALSE(player.musicAudible());
    // Suspends do not add up: the single resume after these two is enough to bring the music back.
    player.suspend();  // a second notice changes nothing
    player.resume();
    EXPECT_TRUE(player.musicAudible());

    // The game paused it itself: it stays paused across the app's absence.
    player.pauseMusic();
    player.suspend();
    player.resume();
    EXPECT_FALSE(player.musicAudible());

    // Started while the app is away: heard only once it is back.
    player.suspend();
    player.playMusic("music/b.wav");
    EXPECT_FALSE(player.musicAudible());
    player.resume();
    EXPECT_TRUE(player.musicAudible());
    EXPECT_EQ(player.currentMusic(), "music/b.wav");

    // Paused by the game while away: stays paused.
    player.suspend();
    // The last resume left b.wav playing, so only the pause made while away can keep it silent
    // after the next one.
    player.pauseMusic();
    player.resume();
    EXPECT_FALSE(player.musicAudible());
}

TEST_F(SdlAudioPlayerTest, TheGamesMp3TracksDecode) {
    // The generated game sounds, once the build has made them.
    const char* tracks[] = {"music/main.mp3", "music/back.mp3", "music/hurt.mp3",
                            "music/click.mp3"};
    // Only the first track is looked up; the others are taken to be generated along with it.
    if (!Assets::resolve(tracks[0])) GTEST_SKIP() << "res/music is not generated yet";
    SdlAudioPlayer player;
    ASSERT_TRUE(player.deviceOpen());
    testsupport::ConsoleCapture console;
    for (const char* t : tracks) {
        player.playMusic(t);
        EXPECT_EQ(player.currentMusic(), t);
        EXPECT_TRUE(player.musicAudible());
    }
    EXPECT_TRUE(console.lines.empty()) << console.lines.front();
}

TEST_F(SdlAudioPlayerTest, WithNoAudioDeviceCallsAreOnlyTraced) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The line about the device is written while the player is built, so the capture has to be in
    // place first.
    testsupport::ConsoleCapture console;
    testsupport::TraceCapture trace;
    SdlAudioPlayer player;
    EXPECT_FALSE(player.deviceOpen());
    EXPECT_EQ(console.lines.size(), 1u);
    player.playMusic("music/a.wav");
    player.suspend();
    player.resume();
    EXPECT_FALSE(player.musicAudible());
    // The one event is playMusic; suspend and resume add none.
    EXPECT_EQ(trace.of("audio").size(), 1u);
}

}  // namespace
