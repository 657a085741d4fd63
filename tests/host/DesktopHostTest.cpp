// The windowed desktop program's host on SDL's dummy video driver: toasts show in the window
// over the running scene and go, sharing copies to the clipboard, and without the desktop
// host (the headless runner) a toast stays a console line.
#include "TestSupport.h"
#include "tests/engine/PixelCanvas.h"

#include "engine/core/Layer.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/SdlPlatform.h"
#include "game/HostBridge.h"
#include "host/Bridges.h"
#include "host/DesktopHost.h"

#include <cstdlib>

using host::DesktopHost;

namespace {

class DesktopHostTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(platform.open({1136, 640, false, false}));
        scene = engine::Node::create<engine::Scene>();
        engine::Director::get().runWithScene(scene);
        advance(0);
    }
    void TearDown() override {
        host::Bridges::removeAll();
        EngineTest::TearDown();
    }
    // Pixels other than the black background in the band where a phone shows its toasts, and
    // how many of them are white.
    struct Seen {
        int lit = 0;
        int white = 0;
    };
    static Seen toastBand() {
        pixeltest::Canvas canvas("desktop-toast");
        Seen seen;
        for (double y = 40.5; y < 140; y += 1) {
            for (double x = 200.5; x < 936; x += 1) {
                engine::Color4B c = canvas.at(x, y);
                seen.lit += c.r > 10 || c.g > 10 || c.b > 10;
                seen.white += c.r > 200 && c.g > 200 && c.b > 200;
            }
        }
        return seen;
    }

    engine::SdlPlatform platform;
    std::shared_ptr<engine::Scene> scene;
    testsupport::ConsoleCapture console;
};

TEST_F(DesktopHostTest, AToastShowsOverTheSceneAndGoes) {
    auto desktop = std::make_shared<DesktopHost>();
    host::Bridges::installDesktop(desktop);
    game::showSystemMessage("不能超过8个字");
    ASSERT_NE(desktop->toast(), nullptr);
    EXPECT_EQ(desktop->toast()->getParent(), scene.get());
    ASSERT_TRUE(platform.runFrame());  // drawn in the window as well
    Seen shown = toastBand();
    EXPECT_GT(shown.lit, 5000);   // the box
    EXPECT_GT(shown.white, 100);  // the text on it

    // A second toast replaces the first one.
    game::showSystemMessage("不能为空");
    int toasts = 0;
    for (const auto& c : scene->getChildren()) toasts += c->className() == "ColorLayer";
    EXPECT_EQ(toasts, 1);

    advance(DesktopHost::kToastSeconds - 0.1);
    EXPECT_GT(toastBand().white, 100);
    advance(DesktopHost::kFadeSeconds + 0.2);
    EXPECT_EQ(desktop->toast(), nullptr);
    EXPECT_EQ(toastBand().lit, 0);
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(DesktopHostTest, SharingCopiesTheTextAndSaysSo) {
    auto desktop = std::make_shared<DesktopHost>();
    host::Bridges::installDesktop(desktop);
    engine::Clipboard::setText("");
    struct Case {
        const char* name;
        game::HostAnswer (*share)(const std::string&);
    };
    for (const Case& c : {Case{"share", &game::shareToSocial},
                          Case{"simple", &game::shareToSocialSimple}}) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("我跑了 1234 米 ") + c.name;
        c.share(text);
        EXPECT_EQ(engine::Clipboard::text(), text);
        ASSERT_NE(desktop->toast(), nullptr);
        advance(0);
        EXPECT_GT(toastBand().white, 100);
        advance(DesktopHost::kToastSeconds + DesktopHost::kFadeSeconds + 0.1);
    }
}

TEST_F(DesktopHostTest, WithoutTheDesktopHostAToastIsAConsoleLineOnly) {
    game::showSystemMessage("谢谢你点我哦...");
    EXPECT_TRUE(console.contains("当前设备非ios或者android"));
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_EQ(toastBand().lit, 0);
}

}  // namespace
