// What the run's entities have in common, one table a rule, each case an entity as a run
// places it: they stand still while the run is stopped and go on once it is on again, some
// leave once more than 100 px behind the view, and each has its own hit box inside the
// drawn one.
#include "game/Ball.h"
#include "game/Belt.h"
#include "game/Bullet.h"
#include "game/Item.h"
#include "game/Line.h"
#include "game/Monster.h"
#include "game/Spear.h"
#include "game/Spine.h"
#include "gameScene/GameLayer.h"
#include "tests/game/HazardFixture.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>

namespace {

using hazardtest::HazardTest;

class EntityRulesTest : public HazardTest {
protected:
    // A ball hung `offset` px right of the pivot, swinging forward, and its rope.
    std::shared_ptr<game::Ball> ball(double offset) {
        auto b = hang(offset, game::Ball::Dir::forward);
        rope = ropeOf(b);
        return b;
    }
    std::shared_ptr<game::Item> item(double x, double y) {
        auto i = place(std::make_shared<game::Item>(world.get(), x, y, "sky"), 0);
        game::runState().itemThings.push_back(i);
        return i;
    }
    std::shared_ptr<game::Spear> spear(double x, double y) {
        auto s = std::make_shared<game::Spear>(world.get(), x, y);
        s->dir = game::VerticalDir::up;
        s->speedY = 150;
        s->downValue = 100;
        place(s, 0);
        game::runState().spearThings.push_back(s);
        return s;
    }
    // A belt centred at (x, 188) and its spike 200 px on, as the world layer places them.
    std::shared_ptr<game::Belt> pair(double x) {
        return gameScene::GameLayer::placeBeltPair(*world, x, 188);
    }

    std::shared_ptr<game::Line> rope;  // the last ball's
};

std::string text(std::initializer_list<double> values) {
    std::ostringstream out;
    for (double v : values) out << v << " ";
    return out.str();
}

// ---- Standing still while the run is stopped -----------------------------------------------

TEST_F(EntityRulesTest, EachStandsStillWhileTheRunIsStoppedAndGoesOnOnceItIsOn) {
    struct Case {
        const char* entity;
        // Places it; gives what its moves change (the rope's turn, the shot timer and the
        // entity lists included).
        std::function<std::function<std::string()>()> place;
        int ticksToMove;  // after the run is on again, until the change shows
    };
    const Case cases[] = {
        {"ball and rope",
         [&] {
             auto b = ball(50);
             return [b, r = rope] { return text({b->x, b->y, r->getRotation()}); };
         },
         1},
        {"skull shot",
         [&] {
             auto s = fire(200, 300);
             return [s] { return text({s->x, s->y, s->scale}); };
         },
         1},
        {"item",
         [&] {
             auto i = item(600, 600);
             return [i] { return text({i->y}); };
         },
         1},
        {"pursuer",
         [&] {
             auto m = pursuer(100);
             return [m] {
                 return text({m->x, game::Monster::shootTime,
                              static_cast<double>(game::runState().bulletThings.size())});
             };
         },
         1},
        // Far behind the view: they leave at their next test once the run is on.
        {"belt and spike",
         [&] {
             pair(1000);
             game::runState().nowX = 5000;
             return [] {
                 const auto& run = game::runState();
                 return text({static_cast<double>(run.beltThings.size()),
                              static_cast<double>(run.spineThings.size())});
             };
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        auto state = c.place();
        const std::string before = state();
        game::runState().gameRun = false;
        ticks(300);  // longer than the pursuer's 4 s between shots
        EXPECT_EQ(state(), before);
        game::runState().gameRun = true;
        ticks(c.ticksToMove);
        EXPECT_NE(state(), before);
        // A fresh run for the next case.
        runtest::resetRun();
        world->removeAllChildren();
        game::Monster::shootTime = 0;
    }
}

// ---- Leaving behind the view ---------------------------------------------------------------

// The view's left edge is nowX: 100 px behind it still stays, anything more leaves at the
// next tick.
TEST_F(EntityRulesTest, ItemsAndSpearsLeaveOnceMoreThan100PxBehindTheView) {
    struct Case {
        const char* entity;
        std::function<std::shared_ptr<engine::Node>()> place;  // at x 600
        std::function<size_t()> listed;
        double goneAt;  // a nowX just past 700
    };
    const Case cases[] = {
        {"item", [&] { return item(600, 600); }, [] { return game::runState().itemThings.size(); },
         700.5},
        {"spear", [&] { return spear(600, 150); },
         [] { return game::runState().spearThings.size(); }, 700.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        auto entity = c.place();
        game::runState().nowX = 700;
        ticks(3);
        EXPECT_EQ(c.listed(), 1u);
        EXPECT_NE(entity->getParent(), nullptr);
        game::runState().nowX = c.goneAt;
        ticks(1);
        EXPECT_EQ(c.listed(), 0u);
        EXPECT_EQ(entity->getParent(), nullptr);
    }
}

// ---- Hit boxes -----------------------------------------------------------------------------

void expectRect(const engine::Rect& got, const engine::Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.width, want.width, 1e-9);
    EXPECT_NEAR(got.height, want.height, 1e-9);
}

TEST_F(EntityRulesTest, EachHitBoxLiesWhereItsEntityIsDrawn) {
    struct Case {
        const char* entity;
        // Places it; gives its hit box and the node drawn for it.
        std::function<std::pair<engine::Rect, std::shared_ptr<engine::Node>>()> place;
        engine::Rect hitBox;
        engine::Rect drawn;
    };
    const Case cases[] = {
        // The 80 x 80 ball 200 px below its pivot (600, 500): inset by 10 px all round.
        {"ball",
         [&] {
             auto b = ball(0);
             return std::make_pair(b->getRect(), std::shared_ptr<engine::Node>(b));
         },
         {570, 270, 60, 60},
         {560, 260, 80, 80}},
        // The 400 x 40 belt centred at (1020, 188): its box starts 40 px to the right.
        {"belt",
         [&] {
             auto b = pair(1020);
             return std::make_pair(b->getRect(), std::shared_ptr<engine::Node>(b));
         },
         {860, 168, 400, 40},
         {820, 168, 400, 40}},
        // The 60 x 60 spike of that belt, logically at (1220, 218), drawn 10 px to the left:
        // from 25 px inside its drawn left edge to 5 px inside the right, 5 px short of the top.
        {"spike",
         [&] {
             pair(1020);
             auto s = game::runState().spineThings.back();
             return std::make_pair(s->getRect(), std::shared_ptr<engine::Node>(s));
         },
         {1205, 188, 30, 55},
         {1180, 188, 60, 60}},
        // The 50 x 50 shot fired at (200, 300), 40 ticks on: grown 1.64 times since its first
        // bounce, while its box keeps the size it was fired with.
        {"skull shot",
         [&] {
             auto s = fire(200, 300);
             ticks(40);
             return std::make_pair(s->getRect(), std::shared_ptr<engine::Node>(s));
         },
         {399, 198.2, 50, 50},
         {383, 182.2, 82, 82}},
        // The 60 x 60 item at (600, 620): the middle half of its width, its full height.
        {"item",
         [&] {
             auto i = item(600, 620);
             return std::make_pair(i->getRect(), std::shared_ptr<engine::Node>(i));
         },
         {585, 590, 30, 60},
         {570, 590, 60, 60}},
        // The 30 x 160 spear at (600, 150): all of it but its top 10 px.
        {"spear",
         [&] {
             auto s = spear(600, 150);
             return std::make_pair(s->getRect(), std::shared_ptr<engine::Node>(s));
         },
         {585, 70, 30, 150},
         {585, 70, 30, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        auto [hitBox, node] = c.place();
        expectRect(hitBox, c.hitBox);
        expectRect(node->getBoundingBox(), c.drawn);
        runtest::resetRun();
        world->removeAllChildren();
    }
}

}  // namespace
