// Belts and spikes on their own: the belt's random kind and when each leaves (their hit boxes
// and the halt in EntityRulesTest).
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/game/RunWorldFixture.h"

#include <set>

namespace {

// No runner: the belts and spikes on their own.
class BeltSpineTest : public runtest::RunWorldTest {
protected:
    BeltSpineTest() : RunWorldTest(false) {}
};

TEST_F(BeltSpineTest, EachBeltIsFastOrSlowWithItsOwnAnimation) {
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        auto belt = addBelt(1000 + 400 * i);
        seen.insert(belt->dir);
        bool fast = belt->dir == "right";
        ASSERT_TRUE(fast || belt->dir == "left");
        EXPECT_EQ(belt->speedX, fast ? 450 : -200);
        EXPECT_EQ(belt->getSpriteFrame(),
                  engine::SpriteFrameCache::get(fast ? "jiasu0000" : "jiansu0000"));
        // The animation runs whatever the run does: frame 1 after 0.08 s, even with the run off.
        game::runState().gameRun = false;
        advance(0.08);
        EXPECT_EQ(belt->getSpriteFrame(),
                  engine::SpriteFrameCache::get(fast ? "jiasu0001" : "jiansu0001"));
        game::runState().gameRun = true;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"left", "right"}));
}

TEST_F(BeltSpineTest, KindComesFromOneDrawOfOneToFour) {
    // A draw of 2 or 3 makes a fast belt ("right"), 1 or 4 a slow one ("left").
    struct Case {
        uint64_t seed;
        int64_t draw;  // what that seed's first draw of 1..4 is
        const char* dir;
    };
    const Case cases[] = {{1, 1, "left"},  {3, 4, "left"},   {5, 3, "right"},
                          {8, 2, "right"}, {10, 3, "right"}, {16, 2, "right"},
                          {17, 4, "left"}, {19, 3, "right"}, {20, 2, "right"}};
    for (const auto& c : cases) {
        engine::Random::seed(c.seed);
        ASSERT_EQ(engine::Random::uniformInt(1, 4), c.draw) << "seed " << c.seed;
        engine::Random::seed(c.seed);
        EXPECT_EQ(addBelt(1000)->dir, c.dir) << "seed " << c.seed;
    }
}

TEST_F(BeltSpineTest, BeltLeavesOnlyWhenMoreThan400BehindAtItsOwnPace) {
    auto belt = addBelt(1000);
    auto& run = game::runState();
    run.nowX = 1400;  // exactly 400 behind: stays
    advance(0.064 * 3);
    EXPECT_EQ(run.beltThings.size(), 1u);
    EXPECT_NE(belt->getParent(), nullptr);
    run.nowX = 1400.5;
    // The test comes every 0.064 s: the belt may stay up to four ticks longer.
    advance(0.048);
    EXPECT_EQ(run.beltThings.size(), 1u);
    advance(0.016);
    EXPECT_TRUE(run.beltThings.empty());
    EXPECT_EQ(belt->getParent(), nullptr);
}

TEST_F(BeltSpineTest, SpikeLeavesAtExactly200Behind) {
    struct Case {
        double behind;  // px from the spike's logical x back to nowX
        bool gone;
    };
    const Case cases[] = {{199.5, false}, {200, true}, {260, true}};
    for (const auto& c : cases) {
        auto spine = addSpine(1000);
        game::runState().nowX = 1000 + c.behind;
        advance(0.016);
        EXPECT_EQ(spine->getParent() == nullptr, c.gone) << c.behind;
        bool listed =
            std::find(game::runState().spineThings.begin(), game::runState().spineThings.end(),
                      spine) != game::runState().spineThings.end();
        EXPECT_EQ(listed, !c.gone) << c.behind;
        game::runState().spineThings.clear();
        world->removeAllChildren();
    }
}

}  // namespace
