#include "app/Program.h"

#include "app/Autoplay.h"
#include "app/HazardMode.h"
#include "app/Options.h"
#include "app/PacingProbe.h"
#include "app/ScriptFile.h"
#include "app/Startup.h"
#include "app/ToolkitEmbedding.h"
#include "app/ToolkitScenes.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SdlAudioPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/platform/FixedWidthScaling.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/Script.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Image.h"
#include "engine/storage/FilePreferenceStore.h"
#include "game/GameDescription.h"
#include "host/Bridges.h"
#include "orvendel/rank/RankSettings.h"

#include <chrono>
#include <cstdio>

namespace app {

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "plimzo: %s\n%s\n", why.c_str(), Options::usage());
    return 2;
}

// A failure of the run's own output: one line on standard error.
int outputFailed(const std::string& why) {
    std::fprintf(stderr, "plimzo: %s\n", why.c_str());
    return 1;
}

}  // namespace

int runProgram(int argc, char** argv) {
    engine::Application::describe(game::gameDescription());
    std::string error;
    auto parsed = Options::parse(argc, argv, error);
    if (!parsed) return fail(error);
    const Options& o = *parsed;
    // The rank client's settings: the environment over the defaults, the command line over both.
    orvendel::rankSettings().applyEnvironment();
    for (const auto& [key, value] : o.rankSettings) orvendel::rankSettings().set(key, value);

    engine::Random::seed(o.seed ? *o.seed
                                : static_cast<uint64_t>(
                                      std::chrono::system_clock::now().time_since_epoch().count()));
    if (!o.trace.empty() && !engine::Trace::open(o.trace))
        return outputFailed(engine::Trace::error());
    engine::Director::get().setSceneListener([](const engine::Scene& s) {
        engine::Trace::Fields f;
        f["name"] = s.className();
        engine::Trace::event("scene", f);
    });
    engine::PreferenceStore::install(std::make_unique<engine::FilePreferenceStore>(
        o.prefs.empty() ? engine::FilePreferenceStore::defaultPath() : o.prefs));

    // The game's own script verbs are checked while the script is read.
    registerHazardScriptVerbs();
    registerToolkitScenes();
    std::optional<engine::Script> script;
    if (!o.script.empty()) {
        script = loadScriptFile(o.script, error);
        if (!script) {
            std::fprintf(stderr, "plimzo: %s\n", error.c_str());
            return 2;
        }
    }

#ifdef __EMSCRIPTEN__
    // In the page the browser runs the frames after this function has gone (run() hands the
    // loop over and does not come back): the platform outlives it.
    static engine::SdlPlatform platform;
#else
    engine::SdlPlatform platform;
#endif
    if (o.headless) {
        engine::Director::get().setVisibleSize(engine::fixedWidthVisibleSize(o.width, o.height));
        // Only screenshots draw: sizes come from the images' headers until then.
        engine::ImageCache::setDecodeWhenDrawn(!o.decodeAllImages);
    } else {
        engine::WindowOptions window;
        if (!platform.open(window)) return 1;
        engine::AudioPlayer::install(std::make_unique<engine::SdlAudioPlayer>());
        // Toasts and sharing in the window; the headless runner keeps to the console.
        host::Bridges::installDesktop(std::make_shared<host::DesktopHost>());
    }

    if (!o.language.empty()) setToolkitLanguage(o.language);
    GameOptions gameOptions;
    gameOptions.firstScene = o.start;
    gameOptions.hazards = o.hazards;
    enableHazards(o.hazards);
    if (!standaloneStart(gameOptions)) return 2;
    if (script) script->schedule();
    if (o.autoplay) installAutoplay();

    std::string screenshotFailure;
    if (o.headless) {
        engine::HeadlessOptions run{
            o.until, o.displayHz > 0 ? o.displayHz : o.fps, o.screenshots, {}};
        std::optional<PacingProbe> pacing;
        if (o.displayHz > 0) {
            pacing.emplace(o.displayHz);
            run.afterFrame = [&](engine::Micros t) { pacing->frame(t); };
        }
        engine::HeadlessRunner::run(run, [&](const std::string& path) {
            bool ok = engine::renderScreenshot(path, o.width, o.height);
            if (!ok && screenshotFailure.empty()) screenshotFailure = "screenshot failed: " + path;
            return ok;
        });
        if (pacing) engine::Console::write(pacing->report());
    } else {
        platform.run();
    }
    const bool traced = engine::Trace::close();
    // Every preference write reaches the disk before the process ends.
    engine::PreferenceStore::install(nullptr);
    // What was asked for and not written is a failed run, whatever else went well.
    if (!traced) return outputFailed(engine::Trace::error());
    if (!screenshotFailure.empty()) return outputFailed(screenshotFailure);
    return 0;
}

}  // namespace app
