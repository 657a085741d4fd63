// The embedded start's entries: what a host application calls (see PlimzoEmbedded.h).
#include "PlimzoEmbedded.h"

#include "app/EmbeddedStart.h"
#include "app/HazardMode.h"
#include "app/Options.h"
#include "app/ScriptFile.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SdlAudioPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/GameThread.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/platform/FixedWidthScaling.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/storage/FilePreferenceStore.h"
#include "game/GameDescription.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

// The engine learns what it runs as the library loads: a host may call any entry first.
const bool described = [] {
    engine::Application::describe(game::gameDescription());
    return true;
}();

// In seconds, for a single call; the limit itself is still accepted.
constexpr double kLongestAdvance = 3600;

// The headless clock: where the first advance began and the time asked for since, so that
// every frame's target is a whole number of µs from that start.
struct HeadlessClock {
    bool started = false;
    engine::Micros base = 0;
    // Kept in seconds and not rounded; only the target made from it is. Sixty advances of 1/60 s
    // thus end at 1,000,000 µs, where rounding each step to 16,667 would end at 1,000,020.
    double asked = 0;
};
HeadlessClock headlessClock;

void setLifecyclePaused(bool paused) {
    auto& director = engine::Director::get();
    if (director.isPaused() == paused) return;
    director.setPaused(paused);
    if (paused) {
        engine::AudioPlayer::get().pauseMusic();
        // A phone may end a process in the background without a word.
        engine::PreferenceStore::get().flush();
    } else {
        engine::AudioPlayer::get().resumeMusic();
    }
}

// What SDL's entry takes from its arguments (a phone passes none; a test host passes a seed,
// a script of touches, a trace file and a preference file): the game binary's options of the
// same names. Arguments that do not read leave the defaults, with one console line.
struct SdlMainOptions {
    std::optional<uint64_t> seed;
    std::optional<engine::Script> script;
    std::string trace;
    std::string prefs;
};

SdlMainOptions sdlMainOptions(int argc, char** argv) {
    SdlMainOptions out;
    if (argc <= 1 || !argv) return out;
    std::string error;
    app::registerHazardScriptVerbs();
    auto parsed = app::Options::parse(argc, argv, error);
    if (parsed) {
        out.seed = parsed->seed;
        out.trace = parsed->trace;
        out.prefs = parsed->prefs;
        if (!parsed->script.empty()) out.script = app::loadScriptFile(parsed->script, error);
    }
    if (!parsed || (!parsed->script.empty() && !out.script))
        engine::Console::write("plimzo_sdl_main: " + error + "; started without it");
    return out;
}

}  // namespace

extern "C" {

int plimzo_main1() {
    engine::GameThread::claim();
    // A host that drives the frames keeps the game's preferences from one start to the next.
    engine::PreferenceStore::install(
        std::make_unique<engine::FilePreferenceStore>(engine::FilePreferenceStore::defaultPath()));
    return app::embeddedStart() ? 0 : 1;
}

int plimzo_sdl_main(int argc, char** argv) {
    engine::GameThread::claim();
    const SdlMainOptions options = sdlMainOptions(argc, argv);
    if (options.seed) engine::Random::seed(*options.seed);
    if (!options.trace.empty()) plimzo_trace_to(options.trace.c_str());
    engine::PreferenceStore::install(std::make_unique<engine::FilePreferenceStore>(
        options.prefs.empty() ? engine::FilePreferenceStore::defaultPath() : options.prefs));
    engine::SdlPlatform platform;
    if (!platform.open(engine::WindowOptions{})) return 1;
    engine::AudioPlayer::install(std::make_unique<engine::SdlAudioPlayer>());
    if (!app::embeddedStart()) return 1;
    if (options.script) options.script->schedule();
    platform.run();
    engine::Trace::close();
    return 0;
}

int plimzo_set_screen_size(int width, int height) {
    if (width <= 0 || height <= 0) return -1;
    engine::GameThread::runOrQueue([width, height] {
        engine::Director::get().setVisibleSize(engine::fixedWidthVisibleSize(width, height));
    });
    return 0;
}

int plimzo_advance(double seconds) {
    // Written as a negated range because every comparison with NaN is false, so NaN is refused
    // too.
    if (!(seconds >= 0 && seconds <= kLongestAdvance)) return -1;
    auto& director = engine::Director::get();
    // Calls queued by other threads first: one of them may pause or resume the game.
    if (engine::GameThread::runQueued() > 0) director.afterCallback();
    // Leaves before the sum grows, so time asked for during a pause is not made up after resuming.
    if (director.isPaused()) return 0;
    if (!headlessClock.started) {
        // The base is the director's present time, which need not be zero.
        headlessClock = {true, director.now(), 0};
    }
    headlessClock.asked += seconds;
    const auto target =
        headlessClock.base + static_cast<engine::Micros>(std::llround(headlessClock.asked * 1e6));
    // The clock may already be past the target; the maximum keeps it from being sent backwards.
    director.advanceTo(std::max(target, director.now()));
    return 0;
}

int plimzo_touch(int phase, int id, double x, double y) {
    if (phase < 0 || phase > 3) return -1;
    // The cast relies on the enum numbering its phases 0 to 3 as the header does.
    const auto touchPhase = static_cast<engine::TouchPhase>(phase);
    engine::GameThread::runOrQueue([touchPhase, id, x, y] {
        auto& director = engine::Director::get();
        // The time is read inside the callback, so a queued touch carries the instant at which it
        // runs.
        director.postTouches(director.now(), touchPhase, {engine::Touch{id, {x, y}}});
    });
    return 0;
}

void plimzo_back_key() {
    engine::GameThread::runOrQueue([] {
        auto& director = engine::Director::get();
        director.postKey(director.now(), engine::Key::Back, engine::KeyPhase::Pressed);
        director.postKey(director.now(), engine::Key::Back, engine::KeyPhase::Released);
    });
}

int plimzo_trace_to(const char* path) {
    // The earlier trace is closed first, whatever the new path is, so a failed open leaves no
    // trace running.
    engine::Trace::close();
    if (!path || !*path) {
        engine::Director::get().setSceneListener({});
        return 0;
    }
    if (!engine::Trace::open(path)) return -1;
    engine::Director::get().setSceneListener([](const engine::Scene& scene) {
        engine::Trace::event("scene", {{"name", scene.className()}});
    });
    return 0;
}

void plimzo_pause() {
    // When queued, this takes effect in plimzo_advance before its paused check, so that same
    // advance already stands still.
    engine::GameThread::runOrQueue([] { setLifecyclePaused(true); });
}

void plimzo_resume() {
    engine::GameThread::runOrQueue([] { setLifecyclePaused(false); });
}

}  // extern "C"
