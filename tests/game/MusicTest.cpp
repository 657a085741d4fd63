// Sound by type: which file reaches the audio player for each type, behind the two switches.
#include "engine/audio/AudioPlayer.h"
#include "engine/storage/PreferenceStore.h"
#include "game/Music.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives game::Music against a player and a preference store made for the test, and compares what
// reaches the player. CallLog turns each call into one line of text in the fixture's calls vector,
// and MapStore holds the stored switches. The fixture installs both and turns the two global
// switches on; a test then changes the switches or the store, calls game::Music and reads calls.
// TearDown puts other services in place and turns the switches on again.
class CallLog : public engine::AudioPlayer {
public:
    explicit CallLog(std::vector<std::string>& calls) : calls_(calls) {}
    void preloadMusic(const std::string& p) override { calls_.push_back("preloadMusic " + p); }
    void preloadEffect(const std::string& p) override { calls_.push_back("preloadEffect " + p); }
    void playMusic(const std::string& p) override { calls_.push_back("playMusic " + p); }
    void playEffect(const std::string& p) override { calls_.push_back("playEffect " + p); }
    void pauseMusic() override { calls_.push_back("pauseMusic"); }
    void resumeMusic() override { calls_.push_back("resumeMusic"); }

private:
    // Only a reference: the vector belongs to the fixture and has to outlive this player.
    std::vector<std::string>& calls_;
};

// A store with nothing in it but what the test writes.
class MapStore : public engine::PreferenceStore {
public:
    std::map<std::string, bool> bools;
    // A key that was never set gives the caller's default, while a stored false stays false. The
    // init test depends on that difference.
    bool getBool(const std::string& key, bool d) const override {
        auto it = bools.find(key);
        return it == bools.end() ? d : it->second;
    }
    // Numbers and texts are not kept: reads return the default and writes are dropped.
    int64_t getInt(const std::string&, int64_t d) const override { return d; }
    std::string getString(const std::string&, const std::string& d) const override { return d; }
    bool hasString(const std::string&) const override { return false; }
    void setBool(const std::string& key, bool value) override { bools[key] = value; }
    void setInt(const std::string&, int64_t) override {}
    void setString(const std::string&, const std::string&) override {}
};

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<MapStore>();
        // The plain pointer is taken before the move, because owned is empty afterwards.
        store = owned.get();
        engine::PreferenceStore::install(std::move(owned));
        engine::AudioPlayer::install(std::make_unique<CallLog>(calls));
        game::IsOnMusic = true;
        game::IsOnEffect = true;
    }
    void TearDown() override {
        // The logging player refers to calls, which dies with the fixture, so it is replaced while
        // the vector still exists.
        engine::AudioPlayer::install(std::make_unique<engine::RecordingAudioPlayer>());
        engine::PreferenceStore::install(std::make_unique<MapStore>());
        game::IsOnMusic = true;
        game::IsOnEffect = true;
    }
    std::vector<std::string> calls;
    MapStore* store = nullptr;
};

TEST_F(MusicTest, EachTypePlaysItsFileAndNothingElsePlays) {
    struct Case {
        bool music;  // playMusic, else playSound
        const char* type;
        const char* call;  // nullptr: nothing reaches the player
    };
    // Types match by exact case, and each function knows only its own: "click" is silent as music
    // and "main" is silent as a sound.
    const Case cases[] = {
        {true, "main", "playMusic music/main.mp3"},
        {true, "game", "playMusic music/back.mp3"},
        {false, "hurt", "playEffect music/hurt.mp3"},
        {false, "click", "playEffect music/click.mp3"},
        {true, "Main", nullptr},
        {true, "Game", nullptr},
        {true, "", nullptr},
        {true, "click", nullptr},
        {false, "Hurt", nullptr},
        {false, "", nullptr},
        {false, "main", nullptr},
    };
    for (const auto& c : cases) {
        calls.clear();
        if (c.music) {
            game::Music::playMusic(c.type);
        } else {
            game::Music::playSound(c.type);
        }
        // The list stays empty for a nullptr row, so one comparison covers both silence and an
        // extra call.
        std::vector<std::string> expected;
        if (c.call) expected.push_back(c.call);
        EXPECT_EQ(calls, expected)
            << (c.music ? "playMusic " : "playSound ") << '"' << c.type << '"';
    }
}

TEST_F(MusicTest, SwitchesAreReadAtEveryCall) {
    // One switch is off at a time and both functions are called, so a function that read the wrong
    // switch would show up.
    game::IsOnMusic = false;
    game::Music::playMusic("main");
    game::Music::playSound("click");
    EXPECT_EQ(calls, std::vector<std::string>{"playEffect music/click.mp3"});
    calls.clear();
    game::IsOnMusic = true;
    game::IsOnEffect = false;
    game::Music::playSound("hurt");
    game::Music::playMusic("game");
    EXPECT_EQ(calls, std::vector<std::string>{"playMusic music/back.mp3"});
}

TEST_F(MusicTest, InitReadsTheStoredSwitchesWithOnAsDefault) {
    struct Case {
        const char* name;
        int music;   // -1: absent from the store
        int effect;  // -1: absent from the store
        bool isOnMusic;
        bool isOnEffect;
    };
    const Case cases[] = {
        {"first launch", -1, -1, true, true}, {"stored off", 0, 0, false, false},
        {"music off", 0, -1, false, true},    {"effects off", -1, 0, true, false},
        {"stored on", 1, 1, true, true},
    };
    for (const auto& c : cases) {
        // All rows share one store, so without the clear an "absent" row would see the entries of
        // the row before.
        store->bools.clear();
        if (c.music >= 0) store->setBool("IsOnMusic", c.music == 1);
        if (c.effect >= 0) store->setBool("IsOnEffect", c.effect == 1);
        // The switches start as the opposite of what is expected, so an init that left them alone
        // would fail in every row.
        game::IsOnMusic = !c.isOnMusic;
        game::IsOnEffect = !c.isOnEffect;
        game::Music::init();
        EXPECT_EQ(game::IsOnMusic, c.isOnMusic) << c.name;
        EXPECT_EQ(game::IsOnEffect, c.isOnEffect) << c.name;
    }
}

TEST_F(MusicTest, StoredMusicOffKeepsEveryTrackSilentButEffectsPlay) {
    store->setBool("IsOnMusic", false);
    game::Music::init();
    game::Music::preload();
    game::Music::playMusic("main");
    game::Music::playMusic("game");
    game::Music::playSound("click");
    // rfind with position 0 matches only at the start of the line, so the "preloadMusic" lines
    // from the preload pass and only real playing is caught.
    for (const auto& call : calls) EXPECT_NE(call.rfind("playMusic", 0), 0u) << call;
    EXPECT_EQ(calls.back(), "playEffect music/click.mp3");
}

TEST_F(MusicTest, PreloadAsksForTheFourFilesInOrder) {
    // With both switches off, all four files still have to be asked for.
    game::IsOnMusic = false;  // preloading is not playing: the switches do not gate it
    game::IsOnEffect = false;
    game::Music::preload();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "preloadEffect music/hurt.mp3", "preloadMusic music/back.mp3",
                         "preloadMusic music/main.mp3", "preloadEffect music/click.mp3"}));
}

}  // namespace
