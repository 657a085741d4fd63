/*
 * Writes the state of the run as one "tick" trace event. traceTick takes the numbers, belts and
 * spines from the shared run state and the hero, ground and bands from the scene; the helpers turn
 * each group into JSON. traceHazards gets the same object before it is written.
 */
#include "gameScene/RunTrace.h"

#include "engine/core/Trace.h"
#include "game/Belt.h"
#include "game/Hero.h"
#include "game/RunState.h"
#include "game/Spine.h"
#include "gameScene/GameLayer.h"
#include "gameScene/GameScene.h"
#include "gameScene/HazardTrace.h"

namespace gameScene {

namespace {

using Json = engine::Trace::Fields;

Json rectOf(const engine::Rect& r) {
    return Json::array({r.x, r.y, r.width, r.height});
}

Json pairOf(const engine::Node& first, const engine::Node& second) {
    return Json::array({first.getPositionX(), second.getPositionX()});
}

Json heroOf(const game::Hero& hero) {
    Json h;
    h["x"] = hero.x;
    h["y"] = hero.y;
    h["speedY"] = hero.speedY;
    h["state"] = game::Hero::stateName(hero.state);
    h["canJump"] = hero.canJump;
    h["isOnBelt"] = hero.isOnBelt;
    // The belt is told by its x, and only while isOnBelt holds; a belt pointer kept after that
    // still gives null.
    h["belt"] = hero.isOnBelt && hero.belt ? Json(hero.belt->x) : Json(nullptr);
    h["rect"] = rectOf(hero.getRect());
    return h;
}

Json beltsOf(const game::RunState& run) {
    // Made as an array at once, so that a run without belts still writes an empty list.
    Json belts = Json::array();
    for (const auto& b : run.beltThings) {
        belts.push_back(
            {{"x", b->x}, {"y", b->y}, {"dir", b->dir}, {"rect", rectOf(b->getRect())}});
    }
    return belts;
}

Json spinesOf(const game::RunState& run) {
    Json spines = Json::array();
    for (const auto& s : run.spineThings) {
        spines.push_back(
            {{"x", s->x}, {"y", s->y}, {"isPass", s->isPass}, {"rect", rectOf(s->getRect())}});
    }
    return spines;
}

}  // namespace

void traceTick(const GameScene& scene, int n) {
    // Leaves before any JSON is built. With tracing on, the layer, hero, ground and band nodes
    // must all exist, as they are used below without a check.
    if (!engine::Trace::enabled()) return;
    const game::RunState& run = game::runState();
    const GameLayer& world = *scene.gameLayer;
    Json f;
    f["n"] = n;
    f["nowX"] = run.nowX;
    f["score"] = run.scoreNumber;
    f["itemMoveX"] = run.itemMoveX;
    f["groundMoveX"] = run.groundMoveX;
    f["hero"] = heroOf(*world.hero);
    f["belts"] = beltsOf(run);
    f["spines"] = spinesOf(run);
    f["ground"] = pairOf(*world.ground1, *world.ground2);
    f["bands"] = {{"cloud", pairOf(*scene.cloud1, *scene.cloud2)},
                  {"far", pairOf(*scene.back1, *scene.back2)},
                  {"near", pairOf(*scene.back21, *scene.back22)}};
    // The label may be absent, unlike the nodes above; its text is then empty.
    f["label"] = scene.scoreLabel ? scene.scoreLabel->getString() : "";
    traceHazards(f, world);
    engine::Trace::event("tick", f);
}

}  // namespace gameScene
