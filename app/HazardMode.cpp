#include "app/HazardMode.h"

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/platform/Script.h"
#include "game/Monster.h"
#include "game/RunState.h"
#include "gameScene/GameLayer.h"
#include "gameScene/GameScene.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

bool enabled = false;

// The run the demo counts spawns in: a new world layer starts the count again.
std::weak_ptr<engine::Node> countedLayer;
int spawnsInRun = 0;

constexpr int pursuerAtSpawn = 2;   // the spawn of a run that brings its one pursuer
constexpr double skyItemY = 620;    // px, inside the sky item's 500..750 bob
constexpr double ballPivotY = 500;  // px, the foot of the post, so the ball clears the runner
constexpr double spearY = 140;      // px, mostly behind the ground, its tip bobbing above it
constexpr double afterSpine = 290;  // px from a new belt to the gap before the next pair
constexpr double pastBelt = 190;    // px from a new belt to just short of its spike

// A pursuer on level 3, shown at its logical position.
std::shared_ptr<game::Monster> addPursuer(gameScene::GameLayer& layer) {
    auto pursuer = std::make_shared<game::Monster>(&layer);
    pursuer->setPosition(pursuer->x, pursuer->y);
    layer.addChild(pursuer, 3);
    return pursuer;
}

std::optional<double> number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::string> checkSpawn(const std::vector<std::string>& args) {
    if (args.size() < 3 || args.size() > 4) return "'spawn' takes KIND X Y [TYPE]";
    const std::string& kind = args[0];
    if (kind != "item" && kind != "ball" && kind != "spear" && kind != "monster") {
        return "'" + kind + "' is not a hazard (item, ball, spear or monster)";
    }
    for (size_t i = 1; i < 3; ++i) {
        if (!number(args[i])) return "'" + args[i] + "' is not a number";
    }
    if (args.size() == 4 && kind != "item") return "only an item takes a TYPE";
    return std::nullopt;
}

void runSpawn(const std::vector<std::string>& args) {
    auto* scene = dynamic_cast<gameScene::GameScene*>(engine::Director::get().getRunningScene());
    if (!scene || !scene->gameLayer) {
        engine::Console::write("spawn " + args[0] + ": no run is on, nothing spawned");
        return;
    }
    gameScene::GameLayer& layer = *scene->gameLayer;
    const std::string& kind = args[0];
    double x = *number(args[1]);
    double y = *number(args[2]);
    if (kind == "item") {
        layer.createItem(x, y, args.size() == 4 ? args[3] : "sky");
    } else if (kind == "ball") {
        layer.createBall(x, y);
    } else if (kind == "spear") {
        layer.createSpear(x, y);
    } else {
        auto pursuer = addPursuer(layer);
        pursuer->x = x;
        pursuer->y = y;
        pursuer->setPosition(x, y);
    }
}

}  // namespace

void enableHazards(bool on) {
    enabled = on;
    gameScene::GameLayer::setPairListener(on ? gameScene::GameLayer::PairListener(hazardsAfterSpawn)
                                             : nullptr);
}
bool hazardsEnabled() {
    return enabled;
}

void hazardsAfterSpawn(gameScene::GameLayer& layer) {
    if (!enabled) return;
    if (countedLayer.lock().get() != &layer) {
        countedLayer = layer.shared_from_this();
        spawnsInRun = 0;
    }
    int k = ++spawnsInRun;
    // The new pair's belt stands 1400 px ahead of the view's left edge, out of sight.
    double beltX = game::runState().nowX + gameScene::GameLayer::spawnAhead;
    // Its first step pulls it up to 280 px behind the runner.
    if (k == pursuerAtSpawn) addPursuer(layer);
    if (k % 2 == 0) return;
    switch ((k / 2) % 3) {
        case 0:
            layer.createItem(beltX + pastBelt, skyItemY, "sky");
            break;
        case 1:
            layer.createBall(beltX + afterSpine, ballPivotY);
            break;
        default:
            layer.createSpear(beltX + afterSpine, spearY);
            break;
    }
}

void registerHazardScriptVerbs() {
    engine::Script::registerVerb("spawn", {checkSpawn, runSpawn});
}

}  // namespace app
