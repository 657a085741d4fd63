/*
 * Adds the state of the hazards to one tick's trace fields. traceHazards passes each list of the
 * run state to addList, which turns its entries into a JSON array with a lambda fitting their
 * type; the pursuer is not in those lists but is looked up among the world's children. The game
 * objects are only read, through const references, and the result goes into `tick`.
 */
#include "gameScene/HazardTrace.h"

#include "game/Ball.h"
#include "game/Bullet.h"
#include "game/Item.h"
#include "game/Line.h"
#include "game/Monster.h"
#include "game/RunState.h"
#include "game/Spear.h"
#include "gameScene/GameLayer.h"

namespace gameScene {

namespace {

using Json = engine::Trace::Fields;

// Four bare numbers in the order x, y, width, height: a reader of the trace depends on this order.
Json rectOf(const engine::Rect& r) {
    return Json::array({r.x, r.y, r.width, r.height});
}

// An empty list writes no key, so a missing key means zero entries. The array keeps the order of
// the list. Each pointer is dereferenced unchecked, so the lists must hold no null.
template <class T, class Describe>
void addList(Json& tick, const char* name, const std::vector<std::shared_ptr<T>>& list,
             Describe describe) {
    if (list.empty()) return;
    Json out = Json::array();
    for (const auto& e : list) out.push_back(describe(*e));
    tick[name] = std::move(out);
}

}  // namespace

void traceHazards(Json& tick, const GameLayer& world) {
    const game::RunState& run = game::runState();
    addList(tick, "items", run.itemThings, [](const game::Item& i) {
        return Json{{"x", i.x},
                    {"y", i.y},
                    {"type", i.type},
                    {"runDir", game::dirName(i.runDir)},
                    {"speedY", i.speedY},
                    {"isStop", i.isStop},
                    {"rect", rectOf(i.getRect())}};
    });
    addList(tick, "balls", run.ballThings, [](const game::Ball& b) {
        return Json{{"x", b.x},
                    {"y", b.y},
                    {"circleX", b.circleX},
                    {"circleY", b.circleY},
                    {"angle", b.angle},
                    {"dir", game::Ball::dirName(b.dir)},
                    {"rect", rectOf(b.getRect())}};
    });
    // Lines and posts are described by their node's position, a line also by its rotation; neither
    // gets a `rect`.
    addList(tick, "lines", run.lineThings, [](const game::Line& l) {
        return Json{
            {"x", l.getPositionX()}, {"y", l.getPositionY()}, {"rotation", l.getRotation()}};
    });
    addList(tick, "posts", run.postThings, [](const engine::Sprite& p) {
        return Json{{"x", p.getPositionX()}, {"y", p.getPositionY()}};
    });
    addList(tick, "spears", run.spearThings, [](const game::Spear& s) {
        return Json{{"x", s.x},
                    {"y", s.y},
                    {"dir", game::dirName(s.dir)},
                    {"speedY", s.speedY},
                    {"downValue", s.downValue},
                    {"isStop", s.isStop},
                    {"rect", rectOf(s.getRect())}};
    });
    addList(tick, "bullets", run.bulletThings, [](const game::Bullet& b) {
        return Json{{"x", b.x},
                    {"y", b.y},
                    {"speedX", b.speedX},
                    {"dir", game::dirName(b.dir)},
                    {"time", b.time},
                    {"scale", b.scale},
                    {"rect", rectOf(b.getRect())}};
    });
    for (const auto& child : world.getChildren()) {
        const auto* pursuer = dynamic_cast<const game::Monster*>(child.get());
        if (!pursuer) continue;
        tick["monster"] = Json{{"x", pursuer->x},
                               {"y", pursuer->y},
                               {"speed", pursuer->speed},
                               {"shootTime", game::Monster::shootTime},
                               {"rect", rectOf(pursuer->getRect())}};
        // The `monster` key holds a single object, so going on would let a later pursuer overwrite
        // the first.
        break;
    }
}

}  // namespace gameScene
