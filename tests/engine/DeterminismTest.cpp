// The same script gives the same trace, byte for byte, at any frame rate.
#include "TestSupport.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/Script.h"

using namespace engine;

namespace {

// Replays one input script into a small world several times, cutting two seconds of engine time
// into different frame lengths, and compares the trace text each run collects. Before each run the
// Director is reset and Random reseeded, then the world is built and the script scheduled, so the
// drive callback is the only thing that differs between runs. A separate table feeds bad lines to
// the script parser and checks the error texts.
const char* kScript = R"(# a jump-like tap, a drag and the back key
0.500 tap 700 320
1.000 down 1 300 200
1.000 down 2 310 200   # two fingers together
1.030 move 1 310 200
1.100 up 1 310 200
1.100 up 2 310 200
1.7777 key back
)";

// A small world: a periodic update that integrates a body, a touch layer, a slide.
void buildWorld() {
    auto scene = std::make_shared<Scene>();
    auto body = Node::create();
    auto y = std::make_shared<double>(0);
    auto vy = std::make_shared<double>(0);
    // The lambda copies the shared pointers, so y and vy outlive buildWorld and are the same
    // values the touch handler changes. Each step uses fixed constants rather than a measured
    // frame length. From y = 0, a touch sets vy to 450; the next step makes it 432.4 and lifts y
    // by 432.4 * 0.015872, about 6.86.
    body->schedule(
        [=] {
            *vy -= 1100 * 0.016;
            *y = std::max(0.0, *y + *vy * 0.015872);
            Trace::Fields f;
            f["y"] = *y;
            // Drawing a random number in each step makes the trace sensitive to the step count and
            // order: one extra or missing step shifts the later values.
            f["r"] = Random::uniformInt(1, 4);
            Trace::event("step", f);
        },
        0.016);
    auto layer = std::make_shared<Layer>();
    layer->setMultiTouchHandler([=](TouchPhase p, const std::vector<Touch>& ts) {
        if (p == TouchPhase::Began) *vy = 450;
        Trace::Fields f;
        f["phase"] = toString(p);
        f["points"] = ts.size();
        Trace::event("touch", f);
        return true;
    });
    // The handler is stored in the layer, so it takes a raw pointer; a shared one would make the
    // layer own itself and never be freed.
    layer->setKeyHandler([=, raw = layer.get()](Key, KeyPhase) {
        Trace::Fields f;
        f["x"] = raw->getPositionX();
        Trace::event("key", f);
    });
    layer->runAction(actions::moveBy(1.5, {1136, 0}));
    scene->addChild(body);
    scene->addChild(layer);
    Director::get().runWithScene(scene);
}

std::string traceWith(const std::function<void()>& drive) {
    Director::get().reset();
    Random::seed(7);
    std::string out;
    Trace::setSink([&](const std::string& l) { out += l + "\n"; });
    std::string error;
    auto script = Script::parse(kScript, "test", error);
    EXPECT_TRUE(script) << error;
    buildWorld();
    script->schedule();
    drive();
    // The sink writes to the local string by reference, so it has to be removed before this
    // function returns.
    Trace::setSink({});
    return out;
}

std::string atFps(int fps) {
    return traceWith([fps] { HeadlessRunner::run({2.0, fps, {}, {}}, {}); });
}

TEST(DeterminismTest, SameTraceAtEveryFrameRate) {
    std::string reference = atFps(60);
    // Two empty traces would also compare equal, so the size and the key event are checked first.
    EXPECT_GT(reference.size(), 1000u);
    EXPECT_NE(reference.find("\"ev\":\"key\""), std::string::npos);
    EXPECT_EQ(atFps(30), reference);
    EXPECT_EQ(atFps(144), reference);
    std::string irregular = traceWith([] {
        Random::seed(7);  // the frame lengths come from their own sequence below
        uint64_t s = 12345;
        while (Director::get().now() < 2'000'000) {
            s = s * 6364136223846793005ULL + 1442695040888963407ULL;
            // The shift leaves 31 bits and the remainder is 0 to 59999, so a step is 1000 to 60999
            // microseconds. The added 1000 keeps a step from being zero, so the loop always moves
            // on.
            Micros step = 1000 + static_cast<Micros>((s >> 33) % 60000);
            // The last step is cut to land exactly on two seconds, the same end as the fixed-rate
            // runs.
            Director::get().advanceTo(std::min<Micros>(2'000'000, Director::get().now() + step));
        }
    });
    EXPECT_EQ(irregular, reference);
}

TEST(ScriptTest, MalformedLinesAreNamed) {
    struct Case {
        std::string text;
        const char* expect;
    } cases[] = {
        {"1.0 tap 10\n", "test:1:"},
        // Touch ids that no int holds, or that are no whole number.
        {"1.0 down 1e300 1 2\n", "test:1: '1e300' is not a touch id"},
        {"1.0 down 2147483648 1 2\n", "test:1: '2147483648' is not a touch id"},
        {"1.0 move -2147483648 1 2\n", "test:1: '-2147483648' is not a touch id"},
        {"1.0 up 9e18 1 2\n", "test:1: '9e18' is not a touch id"},
        {"1.0 cancel 1.5 1 2\n", "test:1: '1.5' is not a touch id"},
        // Times that the microsecond clock cannot hold.
        {"9.3e12 tap 1 2\n", "test:1: '9.3e12' is not a time in seconds"},
        {"1e300 tap 1 2\n", "test:1: '1e300' is not a time in seconds"},
        {"2 tap 1 2\n1e19 key back\n", "test:2: '1e19' is not a time in seconds"},
        // A NUL byte would hide the rest of the line from every number reader.
        {std::string("1.0 tap 1 2\0junk\n", 18), "test:1: the line holds a NUL byte"},
        {std::string("1.0\0 tap 1 2\n", 14), "test:1: the line holds a NUL byte"},
        {"0.5 tap 1 2\n0.2 tap 1 2\n", "test:2: times must not go back"},
        {"x tap 1 2\n", "test:1:"},
        {"1.0 jump\n", "unknown verb 'jump'"},
        {"1.0 key front\n", "test:1:"},
        {"1.0 down a 1 2\n", "'a' is not a number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, "test", error)) << c.text;
        // The expected text only has to occur somewhere in the error, so a row such as "test:1:"
        // pins the line number and leaves the wording free.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    std::string error;
    auto ok = Script::parse("# only a comment\n\n2 text 小明 同学\n", "test", error);
    ASSERT_TRUE(ok) << error;
    // The comment and the blank line add no entry, and the text verb keeps its inner space in a
    // single argument.
    ASSERT_EQ(ok->lines().size(), 1u);
    EXPECT_EQ(ok->lines()[0].args[0], "小明 同学");
    // The largest touch id and a time near the clock's end are fine.
    ok = Script::parse("1 down 2147483647 1 2\n9.2e12 up 0 1 2\n", "test", error);
    ASSERT_TRUE(ok) << error;
    // 9.2e12 seconds is 9.2e18 microseconds, just under the signed 64-bit limit of about 9.22e18;
    // the 9.3e12 rejected above would pass it.
    EXPECT_EQ(ok->lines()[1].time, 9'200'000'000'000'000'000);
}

}  // namespace
