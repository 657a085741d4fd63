// The windowed platform on SDL's dummy video driver: opening, the fixed-width rule through
// resizes, input mapped to design coordinates at its instants, keys, the lifecycle, and
// drawing in the frame loop.
#include "PixelCanvas.h"
#include "SoundFixture.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"

#include "engine/audio/SdlAudioPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/X11Window.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextInputBox.h"

#include <cstdlib>
#include <filesystem>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIMZO_LSAN_INTERFACE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PLIMZO_LSAN_INTERFACE)
#include <sanitizer/lsan_interface.h>
#endif

using namespace engine;

namespace {

// Drives an SdlPlatform through SDL events, either built by hand and given to handleEvent or
// pushed onto SDL's queue for runFrame to collect. open() shows a scene whose layer notes touches
// and keys in the fixture's vectors. Touches and keys wait for the Director's clock to move, so
// tests call settle() or advance a frame before looking, while lifecycle events and F11 act at
// once. The Director, the installed audio player and the image cache are shared by the whole
// process, so what a test changes there has to be put back.
struct Seen {
    TouchPhase phase;
    // 0 is the mouse; fingers get ids from 1 up.
    int id;
    // In design coordinates with the origin at the bottom left, not in window pixels.
    Vec2 at;
    // The Director's time when the handler ran, not the offset that was passed to handleEvent.
    Micros time;
};

class SdlPlatformTest : public testsupport::EngineTest {
protected:
    // Built before SetUp runs, so the dummy drivers chosen there are in place for open() but not
    // yet for this constructor.
    SdlPlatform platform;
    std::shared_ptr<Scene> scene;
    std::vector<Seen> touches;
    std::vector<std::pair<Key, KeyPhase>> keys;

    void SetUp() override {
        EngineTest::SetUp();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        // A fatal assertion leaves a test before its own clean-up, so the recording player is put
        // back here as well.
        AudioPlayer::install(std::make_unique<RecordingAudioPlayer>());
        EngineTest::TearDown();
    }
    // Opens a window of exactly w x h (larger than the dummy driver's 1024 x 768 screen, if
    // asked) and shows a scene whose layer takes every touch and key.
    void open(int w, int h) {
        // The last value switches off fitting to the screen. The test that leaves it out asks for
        // 1136 x 852 and gets 1024 x 768.
        ASSERT_TRUE(platform.open({w, h, false, false}));
        scene = Node::create<Scene>();
        auto layer = Node::create<Layer>();
        // One call may bring several points; they are noted one by one, with the same phase and
        // time.
        layer->setMultiTouchHandler([this](TouchPhase phase, const std::vector<Touch>& points) {
            for (const auto& p : points)
                touches.push_back({phase, p.id, p.location, Director::get().now()});
            return true;
        });
        layer->setKeyHandler([this](Key k, KeyPhase p) { keys.emplace_back(k, p); });
        scene->addChild(layer);
        Director::get().runWithScene(scene);
        Director::get().advanceTo(0);
    }
    // Runs the events that were handed over, at the current instant.
    void settle() { Director::get().advanceTo(Director::get().now() + 100000); }

    // SDL_Event is a union, and motion and button events keep their position in different members,
    // so the type decides which one is filled. SDL_TOUCH_MOUSEID as which marks a mouse event that
    // SDL made from a finger.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                           Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        return e;
    }
    // Finger positions are fractions of the window from 0 to 1, with y growing downwards, unlike
    // the mouse's whole pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // A repeat other than 0 is what SDL sends while a key is held down.
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }
    // Window changes share one event type; the kind of change is in window.event.
    static SDL_Event window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }
};

TEST_F(SdlPlatformTest, WithNoDisplayOpenWritesOneLineAndFails) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // No display server to find (SDL would fall back to a screen nobody sees), and a video
    // driver that does not exist.
    for (const char* driver : {static_cast<const char*>(nullptr), "no-such-display"}) {
        SCOPED_TRACE(driver ? driver : "(any)");
        if (driver) {
            ::setenv("SDL_VIDEODRIVER", driver, 1);
        } else {
            ::unsetenv("SDL_VIDEODRIVER");
        }
        // A platform of its own for each driver, so that the second attempt does not start from
        // what the first one left.
        SdlPlatform headless;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(headless.open({}));
        std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the very start, which makes this a "starts with"
        // check.
        EXPECT_EQ(err.rfind("plimzo: no display available (", 0), 0u) << err;
        // The reason between the brackets depends on the driver, so only the text on either side
        // of it is compared.
        EXPECT_NE(err.find("); try the headless runner: plimzo --headless --until 10\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(headless.window(), nullptr);
        // A loop that runs frames until one returns false therefore ends at once after a failed
        // open.
        EXPECT_FALSE(headless.runFrame());
    }
}

TEST_F(SdlPlatformTest, TheWindowKeepsTheFixedWidthRuleThroughResizes) {
    open(1136, 852);
    EXPECT_STREQ(SDL_GetWindowTitle(platform.window()), "Plimzo");
    EXPECT_TRUE(SDL_GetWindowFlags(platform.window()) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(Director::get().getVisibleSize(), (Size{1136, 852}));
    // The visible height is 1136 * h / w: 1136 * 1080 / 1920 = 639, and 1136 * 1000 / 2000 = 568.
    for (auto [w, h, visible] : {std::tuple{1920, 1080, 639.0}, std::tuple{2000, 1000, 568.0},
                                 std::tuple{1136, 640, 640.0}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        SDL_SetWindowSize(platform.window(), w, h);
        // The visible size is compared only after a frame, which gives the platform its turn to
        // take up the new window size.
        platform.runFrame();
        EXPECT_EQ(Director::get().getVisibleSize(), (Size{1136, visible}));
    }
}

// The dummy driver's screen is 1024 x 768: a window asked for at the design's 1136 x 852
// opens as large as fits with that shape, and the design keeps its width.
TEST_F(SdlPlatformTest, TheWindowOpensNoLargerThanTheScreen) {
    // Does not use the fixture's open(), which would ask for the exact size whatever the screen.
    ASSERT_TRUE(platform.open({1136, 852, false}));
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(platform.window(), &w, &h);
    EXPECT_LE(w, usable.w);
    EXPECT_LE(h, usable.h);
    // Both sides hit their limit together: 1024 / 1136 and 768 / 852 are the same factor, about
    // 0.901.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Shrinking kept the shape, so the visible height is 768 * 1136 / 1024 = 852, as if the window
    // had opened at full size.
    EXPECT_EQ(Director::get().getVisibleSize(), (Size{1136, 852}));
}

TEST_F(SdlPlatformTest, TheMouseIsTouchZeroInDesignCoordinates) {
    open(2272, 1280);  // two pixels per design px
    // Halved and turned upside down: x is 200 / 2 = 100, y is (1280 - 1000) / 2 = 140.
    platform.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 200, 1000), 0);
    platform.handleEvent(mouse(SDL_MOUSEMOTION, 300, 900), 0);
    platform.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), 0);  // not a finger
    platform.handleEvent(mouse(SDL_MOUSEBUTTONUP, 400, 0), 0);
    platform.handleEvent(mouse(SDL_MOUSEMOTION, 500, 500), 0);  // no button down: nothing
    // What SDL makes of a real finger as the mouse comes again as the finger itself.
    platform.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), 0);
    settle();
    // Six events, three touches: the right button, the motion with no button down and the finger's
    // mouse copy are dropped.
    ASSERT_EQ(touches.size(), 3u);
    const Seen expected[] = {{TouchPhase::Began, 0, {100, 140}, 0},
                             {TouchPhase::Moved, 0, {150, 190}, 0},
                             {TouchPhase::Ended, 0, {200, 640}, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(touches[i].phase, expected[i].phase);
        EXPECT_EQ(touches[i].id, 0);
        EXPECT_EQ(touches[i].at, expected[i].at);
    }
}

TEST_F(SdlPlatformTest, FingersAreTouchesOfTheirOwn) {
    open(1136, 640);
    // SDL's finger ids can be any number, so they are mapped to small touch ids: 77 becomes 1 and
    // 91 becomes 2. The position is 0.25 * 1136 = 284 across and 640 - 0.5 * 640 = 320 up.
    platform.handleEvent(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f), 0);
    platform.handleEvent(finger(SDL_FINGERDOWN, 91, 0.75f, 0.25f), 0);
    platform.handleEvent(finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), 0);
    // A y of 1.0 is the window's lower edge, which is 0 in design coordinates. This also frees
    // touch id 1 while 2 stays in use.
    platform.handleEvent(finger(SDL_FINGERUP, 77, 0.5f, 1.0f), 0);
    platform.handleEvent(finger(SDL_FINGERMOTION, 5, 0.5f, 0.5f), 0);  // never went down
    platform.handleEvent(finger(SDL_FINGERDOWN, 12, 0.0f, 0.0f), 0);   // takes the freed id
    settle();
    ASSERT_EQ(touches.size(), 5u);
    struct Want {
        TouchPhase phase;
        int id;
        Vec2 at;
    };
    const Want want[] = {{TouchPhase::Began, 1, {284, 320}},
                         {TouchPhase::Began, 2, {852, 480}},
                         {TouchPhase::Moved, 1, {568, 320}},
                         {TouchPhase::Ended, 1, {568, 0}},
                         {TouchPhase::Began, 1, {0, 640}}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(touches[i].phase, want[i].phase);
        EXPECT_EQ(touches[i].id, want[i].id);
        // The positions started as float fractions, so they are compared with a tolerance.
        EXPECT_NEAR(touches[i].at.x, want[i].at.x, 1e-3);
        EXPECT_NEAR(touches[i].at.y, want[i].at.y, 1e-3);
    }
}

TEST_F(SdlPlatformTest, InputRunsAtItsOwnInstantWithinTheFrame) {
    open(1136, 640);
    // Starts from one second, so that an offset counted from zero instead of from the frame's
    // start would show up.
    Director::get().advanceTo(1000000);
    platform.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 100), 4000);
    platform.handleEvent(mouse(SDL_MOUSEBUTTONUP, 100, 100), 9000);
    // Both offsets lie inside this 16000 frame, so one step delivers both, at 1000000 + 4000 and
    // 1000000 + 9000.
    Director::get().advanceFrame(16000);
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].time, 1004000);
    EXPECT_EQ(touches[1].time, 1009000);
}

TEST_F(SdlPlatformTest, EscapeAndBackAreTheBackKeyAndSpaceIsSpace) {
    open(1136, 640);
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE), 0);
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, 1), 0);  // held: no new press
    platform.handleEvent(key(SDL_KEYUP, SDLK_ESCAPE), 0);
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_AC_BACK), 0);
    platform.handleEvent(key(SDL_KEYUP, SDLK_AC_BACK), 0);
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_SPACE), 0);
    platform.handleEvent(key(SDL_KEYUP, SDLK_SPACE), 0);
    // This key has no counterpart among the expected ones, so it must leave no entry.
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_a), 0);
    settle();
    const std::vector<std::pair<Key, KeyPhase>> want = {
        {Key::Back, KeyPhase::Pressed},  {Key::Back, KeyPhase::Released},
        {Key::Back, KeyPhase::Pressed},  {Key::Back, KeyPhase::Released},
        {Key::Space, KeyPhase::Pressed}, {Key::Space, KeyPhase::Released}};
    EXPECT_EQ(keys, want);
}

TEST_F(SdlPlatformTest, TypedTextAndTheWheelReachTheWidgets) {
    open(2272, 1280);  // two screen points per design px
    auto box = std::make_shared<TextInputBox>(Size{200, 60}, "");
    box->setPosition(300, 300);
    std::vector<std::string> ended;
    // Notes the text only as editing ends, so the vector shows both the final text and how often
    // editing ended.
    box->setEditHandler([&](TextInputBox::EditEvent e, TextInputBox& b) {
        if (e == TextInputBox::EditEvent::Ended) ended.push_back(b.getText());
    });
    auto list = std::make_shared<ListView>(Size{200, 200});
    list->setPosition(700, 100);
    // Ten rows of 50 make 500 in a view 200 high, which leaves 300 to scroll.
    for (int i = 0; i < 10; ++i) {
        auto row = Node::create();
        row->setContentSize({200, 50});
        list->pushBackItem(row);
    }
    scene->addChild(box, 1);
    scene->addChild(list, 1);
    EXPECT_FALSE(SDL_IsTextInputActive());  // nothing collects text before a box has the focus

    box->beginEditing();
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Committed and composing text sit in different union members, each a 32-byte array. snprintf
    // cuts longer text to fit and ends it with a zero.
    auto text = [](Uint32 type, const char* s) {
        SDL_Event e{};
        e.type = type;
        std::snprintf(type == SDL_TEXTINPUT ? e.text.text : e.edit.text, 32, "%s", s);
        return e;
    };
    // Text still being composed: it must not turn up in the result, which holds only what
    // SDL_TEXTINPUT commits.
    platform.handleEvent(text(SDL_TEXTEDITING, "xiao"), 0);
    platform.handleEvent(text(SDL_TEXTINPUT, "小"), 0);
    platform.handleEvent(text(SDL_TEXTINPUT, "b"), 0);
    // Takes back the "b" alone. The character left over is several bytes long in UTF-8 and must
    // stay whole.
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_BACKSPACE), 0);
    // Return ends the editing, which fires the handler and switches SDL's text input off again.
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_RETURN), 0);
    settle();
    EXPECT_EQ(ended, std::vector<std::string>{"小"});
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_TRUE(keys.empty());  // Backspace and Enter went to the box, not to key listeners

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // A negative y is a turn towards the user. The whole and the precise amount are both filled in
    // so that they agree.
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1;
    wheel.wheel.mouseX = 1600;  // design (800, 200): over the list
    wheel.wheel.mouseY = 880;
    platform.handleEvent(wheel, 0);
    settle();
    // One notch moves the list by exactly one step.
    EXPECT_EQ(list->scrollOffset(), ListView::kWheelStep);
    // Only x changes: 100 / 2 = 50 in design px, well to the left of the list at 700.
    wheel.wheel.mouseX = 100;  // beside it
    platform.handleEvent(wheel, 0);
    settle();
    EXPECT_EQ(list->scrollOffset(), ListView::kWheelStep);
}

TEST_F(SdlPlatformTest, F11TogglesFullScreen) {
    open(1136, 640);
    auto full = [&] {
        // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and includes plain
        // SDL_WINDOW_FULLSCREEN, so the masked flags are compared with the whole value; a test for
        // non-zero would accept either mode.
        return (SDL_GetWindowFlags(platform.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    };
    EXPECT_FALSE(full());
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_F11), 0);
    EXPECT_TRUE(full());
    // Only the press toggles. If the release did too, one tap of the key would undo itself.
    platform.handleEvent(key(SDL_KEYUP, SDLK_F11), 0);
    EXPECT_TRUE(full());
    platform.handleEvent(key(SDL_KEYDOWN, SDLK_F11), 0);
    EXPECT_FALSE(full());
}

// Allocations made while one of these lives are not reported as leaks (sanitizer builds).
struct LeakCheckOff {
#if defined(__SANITIZE_ADDRESS__) || defined(PLIMZO_LSAN_INTERFACE)
    LeakCheckOff() {
        __lsan_disable();
    }
    ~LeakCheckOff() {
        __lsan_enable();
    }
#endif
};

// F11 and back, with the events the switch brings handled as the frame loop does: the
// layout is the window's real size each time, and the second F11 gives the old size back.
void expectFullScreenFollowsTheWindow(SdlPlatform& platform) {
    auto pump = [&] {
        // The server's answers to the switch come within a few frames.
        for (int i = 0; i < 20; ++i) {
            SDL_PumpEvents();
            SDL_Event e;
            while (SDL_PollEvent(&e)) platform.handleEvent(e, 0);
            SDL_Delay(10);
        }
    };
    auto realSize = [&] {
        int w = 0, h = 0;
        if (!X11Window::serverSize(platform.window(), w, h))
            SDL_GetWindowSize(platform.window(), &w, &h);
        return std::pair{w, h};
    };
    auto laidOut = [&] { return Director::get().getVisibleSize(); };
    auto f11 = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_F11;
        return e;
    };
    pump();
    const auto before = realSize();
    ASSERT_EQ(before, (std::pair{1136, 640}));
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);

    platform.handleEvent(f11(SDL_KEYDOWN), 0);
    pump();
    auto [fw, fh] = realSize();
    EXPECT_EQ(fw, screen.w);
    EXPECT_EQ(fh, screen.h);
    EXPECT_EQ(laidOut(), fixedWidthVisibleSize(fw, fh));
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(platform.sdlRenderer(), &ow, &oh);
    EXPECT_EQ(std::pair(ow, oh), std::pair(fw, fh));

    platform.handleEvent(f11(SDL_KEYUP), 0);
    platform.handleEvent(f11(SDL_KEYDOWN), 0);
    pump();
    EXPECT_EQ(realSize(), before);
    EXPECT_EQ(laidOut(), fixedWidthVisibleSize(before.first, before.second));
    SDL_GetRendererOutputSize(platform.sdlRenderer(), &ow, &oh);
    EXPECT_EQ(std::pair(ow, oh), before);
}

TEST_F(SdlPlatformTest, FullScreenIsLaidOutFromTheSizeTheWindowHas) {
    open(1136, 640);
    expectFullScreenFollowsTheWindow(platform);
}

// The same on a real X server with no window manager, where nobody but the program sizes the
// window; skipped where the machine has no Xvfb.
TEST_F(SdlPlatformTest, FullScreenWithoutAWindowManagerIsLaidOutFromTheSizeTheWindowHas) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
    testsupport::VirtualDisplay server(1600, 1000);
    ASSERT_TRUE(server.running()) << server.why();
    ::setenv("DISPLAY", server.name().c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // SDL's software renderer: what the window does is the same, and no GL driver is loaded
    // into the test process.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    {
        // The X11 driver's libraries keep allocations for the life of the process (some are
        // unloaded again before the leak check, so that no suppression can name them).
        [[maybe_unused]] LeakCheckOff leakCheckOff;
        SdlPlatform x11;
        ASSERT_TRUE(x11.open({1136, 640, false, false}));
        expectFullScreenFollowsTheWindow(x11);
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    ::unsetenv("DISPLAY");
}

TEST_F(SdlPlatformTest, LeavingTheForegroundStopsTheClockAndPausesTheMusic) {
    open(1136, 640);
    auto player = std::make_unique<SdlAudioPlayer>();
    // install() takes over ownership; this plain pointer is good only while that player stays
    // installed.
    SdlAudioPlayer* audio = player.get();
    AudioPlayer::install(std::move(player));
    ASSERT_TRUE(audio->deviceOpen());
    const auto dir = testsupport::makeAssetFolder("lifecycle");
    soundfixture::writeWav(dir / "loop.wav", 2);
    audio->playMusic("loop.wav");
    struct Case {
        Uint32 leave;    // SDL event type (a window event when SDL_WINDOWEVENT)
        Uint8 leaveWin;  // the window event
        Uint32 back;
        Uint8 backWin;
    };
    // Three ways to leave, each with its own way back. The cases run in turn on one platform, so
    // each must leave the clock running and the music playing for the next.
    const Case cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT,
         SDL_WINDOWEVENT_FOCUS_GAINED},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED},
        {SDL_APP_WILLENTERBACKGROUND, 0, SDL_APP_DIDENTERFOREGROUND, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leave == SDL_WINDOWEVENT ? int(c.leaveWin) : int(c.leave));
        EXPECT_FALSE(Director::get().isPaused());
        SDL_Event leave = c.leave == SDL_WINDOWEVENT ? window(c.leaveWin) : SDL_Event{};
        if (c.leave != SDL_WINDOWEVENT) leave.type = c.leave;
        SDL_Event back = c.back == SDL_WINDOWEVENT ? window(c.backWin) : SDL_Event{};
        if (c.back != SDL_WINDOWEVENT) back.type = c.back;

        // Taken before leaving, so that both the standstill and the later restart are measured
        // from the same instant.
        Micros before = Director::get().now();
        platform.handleEvent(leave, 0);
        EXPECT_TRUE(platform.inBackground());
        EXPECT_TRUE(Director::get().isPaused());
        EXPECT_FALSE(audio->musicAudible());
        // A frame while paused must not move the clock, or the game would go on unseen.
        Director::get().advanceFrame(16000);
        EXPECT_EQ(Director::get().now(), before);
        platform.handleEvent(leave, 0);  // a second notice changes nothing
        // A single return undoes both notices above.
        platform.handleEvent(back, 0);
        EXPECT_FALSE(Director::get().isPaused());
        EXPECT_TRUE(audio->musicAudible());
        Director::get().advanceFrame(16000);
        // Exactly one frame further than before leaving: the time spent away is not caught up.
        EXPECT_EQ(Director::get().now(), before + 16000);
    }
    // A track the game paused itself stays paused when the app returns.
    audio->pauseMusic();
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST), 0);
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_GAINED), 0);
    EXPECT_FALSE(audio->musicAudible());
    // Replaces the SDL player before its track's folder is removed; audio must not be used from
    // here on.
    AudioPlayer::install(std::make_unique<RecordingAudioPlayer>());
    std::filesystem::remove_all(dir);
}

// The running scene hears the app leave and come back, once each however often the window
// says so, and comes back with the clock running again.
TEST_F(SdlPlatformTest, TheRunningSceneHearsTheAppLeaveAndComeBack) {
    struct Listening : Scene {
        std::vector<std::string> heard;
        void onEnterBackground() override {
            heard.push_back(Director::get().isPaused() ? "left, paused" : "left");
        }
        void onEnterForeground() override {
            heard.push_back(Director::get().isPaused() ? "back, paused" : "back");
        }
    };
    ASSERT_TRUE(platform.open({1136, 640, false, false}));
    auto listening = std::make_shared<Listening>();
    Director::get().runWithScene(listening);
    Director::get().advanceTo(0);
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST), 0);
    platform.handleEvent(window(SDL_WINDOWEVENT_MINIMIZED), 0);
    platform.handleEvent(window(SDL_WINDOWEVENT_RESTORED), 0);
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_GAINED), 0);
    EXPECT_EQ(listening->heard, (std::vector<std::string>{"left", "back"}));
}

// Any installed player hears the lifecycle through the interface, not only the SDL one.
TEST_F(SdlPlatformTest, TheLifecycleSuspendsAndResumesWhicheverPlayerIsInstalled) {
    // Counts through pointers because the player is handed over to install(), while the counters
    // stay in the test. No window is opened here: the lifecycle events work without one.
    struct CountingPlayer : RecordingAudioPlayer {
        int* suspends;
        int* resumes;
        CountingPlayer(int* s, int* r) : suspends(s), resumes(r) {}
        void suspend() override { ++*suspends; }
        void resume() override { ++*resumes; }
    };
    int suspends = 0;
    int resumes = 0;
    AudioPlayer::install(std::make_unique<CountingPlayer>(&suspends, &resumes));
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST), 0);
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST), 0);
    // The repeated notice is stopped by the platform and does not reach the player.
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 0);
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_GAINED), 0);
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1);
    // Takes the counting player out while the counters it points to still exist.
    AudioPlayer::install(std::make_unique<RecordingAudioPlayer>());

    // The recording player, which holds no device, pauses and resumes its music.
    testsupport::TraceCapture trace;
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST), 0);
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_GAINED), 0);
    auto audio = trace.of("audio");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]["op"], "pauseMusic");
    EXPECT_EQ(audio[1]["op"], "resumeMusic");
}

TEST_F(SdlPlatformTest, ATouchHeldWhenTheAppLeavesIsCancelled) {
    open(1136, 640);
    platform.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 100), 0);
    platform.handleEvent(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), 0);
    // Delivers both Began events first, so that there are two held touches to cancel.
    settle();
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST), 0);
    platform.handleEvent(window(SDL_WINDOWEVENT_FOCUS_GAINED), 0);
    // The clock stands still while the app is away, so the cancellations are looked for only after
    // the return.
    settle();
    ASSERT_EQ(touches.size(), 4u);
    EXPECT_EQ(touches[2].phase, TouchPhase::Cancelled);
    EXPECT_EQ(touches[3].phase, TouchPhase::Cancelled);
    // A release after the return belongs to no touch.
    platform.handleEvent(mouse(SDL_MOUSEBUTTONUP, 100, 100), 0);
    settle();
    // Still two Began and two Cancelled: the late release adds no Ended.
    EXPECT_EQ(touches.size(), 4u);
}

TEST_F(SdlPlatformTest, AFrameAdvancesTheClockAndDrawsTheRunningScene) {
    open(1136, 640);
    // Covers the left half of the 1136 wide design, so x = 100 lies in the red and x = 900 outside
    // it.
    auto red = std::make_shared<ColorLayer>(Color4B{255, 0, 0, 255}, Size{568, 640});
    scene->addChild(red);
    SDL_Event down = mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    // Goes through SDL's own queue, so this also checks that runFrame collects events and not just
    // that handleEvent understands them.
    SDL_PushEvent(&down);
    Micros before = Director::get().now();
    EXPECT_TRUE(platform.runFrame());
    // The test does not set the frame's length, so it can only ask that time does not run
    // backwards.
    EXPECT_GE(Director::get().now(), before);
    EXPECT_EQ(touches.size(), 1u);
    // The frame just shown, read back from the window's renderer.
    Uint32 pixels[2] = {};
    SDL_Rect left{100, 100, 1, 1}, right{900, 100, 1, 1};
    // The final 4 is the length of a row in bytes: one pixel of four channels.
    SDL_RenderReadPixels(platform.sdlRenderer(), &left, SDL_PIXELFORMAT_RGBA32, &pixels[0], 4);
    SDL_RenderReadPixels(platform.sdlRenderer(), &right, SDL_PIXELFORMAT_RGBA32, &pixels[1], 4);
    // SDL_PIXELFORMAT_RGBA32 means the byte order R, G, B, A on any machine. Bytes 0 and 1 are the
    // left pixel's red and green, and byte 4 is the right pixel's red.
    auto* bytes = reinterpret_cast<Uint8*>(pixels);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[4], 0);

    Application::quit();
    EXPECT_FALSE(platform.runFrame());
    // Cleared before the second way of quitting is tried; otherwise the false below could come
    // from this first request.
    Application::resetQuit();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(platform.runFrame());
}

// In the background a phone's app must not draw; the clock stands; back, it draws again.
TEST_F(SdlPlatformTest, AnAppInTheBackgroundDrawsNothing) {
    open(1136, 640);
    auto layer = std::make_shared<ColorLayer>(Color4B{255, 0, 0, 255}, Size{1136, 640});
    scene->addChild(layer);
    auto red = [&] {
        Uint32 pixel = 0;
        SDL_Rect at{100, 100, 1, 1};
        SDL_RenderReadPixels(platform.sdlRenderer(), &at, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        return reinterpret_cast<Uint8*>(&pixel)[0];
    };
    ASSERT_TRUE(platform.runFrame());
    EXPECT_EQ(red(), 255);
    for (Uint32 leave : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND}) {
        SCOPED_TRACE(leave);
        layer->setColor({255, 0, 0, 255});
        ASSERT_TRUE(platform.runFrame());
        SDL_Event e{};
        e.type = leave;
        platform.handleEvent(e, 0);
        layer->setColor({0, 0, 255, 255});
        ASSERT_TRUE(platform.runFrame());
        EXPECT_EQ(red(), 255) << "drawn in the background";
        e.type = SDL_APP_DIDENTERFOREGROUND;
        platform.handleEvent(e, 0);
        ASSERT_TRUE(platform.runFrame());
        EXPECT_EQ(red(), 0) << "not drawn again after coming back";
    }
}

TEST_F(SdlPlatformTest, ImagesAskedForAheadArriveOverFramesAsTexturesWithoutTheirPixels) {
    const auto dir = testsupport::makeAssetFolder("window-preload");
    ImageCache::clear();
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back("p" + std::to_string(i) + ".png");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 200, 0, 255));
        IMG_SavePNG(s, (dir / paths.back()).c_str());
        SDL_FreeSurface(s);
    }
    open(568, 320);
    EXPECT_TRUE(ImageCache::isPreloading());
    ImageCache::preload(paths);
    int frames = 0;
    while (ImageCache::size() < paths.size() && frames < 2000) {
        ASSERT_TRUE(platform.runFrame());
        ++frames;
    }
    // A few a frame: no more than two are between their files and their textures.
    EXPECT_GE(frames, 3);
    ImageCache::forEach([&](const Image& image) {
        EXPECT_TRUE(platform.renderer()->hasTextureFor(image)) << image.name();
        EXPECT_FALSE(image.holdsPixels()) << image.name();
        EXPECT_EQ(image.width(), 300);
    });
    // Drawn now, they need no upload; the picture is there all the same.
    auto sprite = Sprite::create(paths[0]);
    sprite->setPosition(568, 320);  // the window's centre
    scene->addChild(sprite);
    ASSERT_TRUE(platform.runFrame());
    EXPECT_TRUE(platform.renderer()->madeWhileDrawing().empty());
    Uint32 pixel = 0;
    SDL_Rect centre{284, 160, 1, 1};
    SDL_RenderReadPixels(platform.sdlRenderer(), &centre, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    EXPECT_EQ(reinterpret_cast<Uint8*>(&pixel)[1], 200);

    // A phone's GPU device reset takes every texture with it: all are made again, from their
    // files, before the next draw.
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    platform.handleEvent(reset, 0);
    EXPECT_EQ(platform.renderer()->textureCount(), 0u);
    ASSERT_TRUE(platform.runFrame());
    ImageCache::forEach([&](const Image& image) {
        EXPECT_TRUE(platform.renderer()->hasTextureFor(image)) << image.name();
    });
    EXPECT_TRUE(platform.renderer()->madeWhileDrawing().empty());
    pixel = 0;
    SDL_RenderReadPixels(platform.sdlRenderer(), &centre, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    EXPECT_EQ(reinterpret_cast<Uint8*>(&pixel)[1], 200);
    ImageCache::clear();
    std::filesystem::remove_all(dir);
}

}  // namespace

TEST_F(SdlPlatformTest, EveryWindowSizeShowsTheSamePictureByTheFixedWidthRule) {
    // A sprite whose left half is green and right half blue.
    const auto dir = testsupport::makeAssetFolder("window-sizes");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 100, 100}, right{100, 0, 100, 100};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    IMG_SavePNG(s, (dir / "halves.png").c_str());
    SDL_FreeSurface(s);
    struct Case {
        int w, h;
    };
    // Smaller than the design size (drawn at the design size and scaled once), taller than its
    // shape, the design size itself and larger.
    for (Case c :
         {Case{568, 320}, Case{852, 480}, Case{800, 600}, Case{1136, 640}, Case{1300, 731}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SdlPlatform window;
        ASSERT_TRUE(window.open({c.w, c.h, false, false}));
        const Size visible = Director::get().getVisibleSize();
        const double cx = visible.width / 2, cy = visible.height / 2;
        auto shown = Node::create<Scene>();
        // Red over the bottom-left quarter of the visible area, the sprite at its centre.
        shown->addChild(std::make_shared<ColorLayer>(Color4B{255, 0, 0, 255}, Size{cx, cy}));
        auto sprite = Sprite::create("halves.png");
        sprite->setPosition(cx, cy);
        shown->addChild(sprite);
        Director::get().runWithScene(shown);
        ASSERT_TRUE(window.runFrame());

        // A design point's colour in the window, by the fixed-width rule.
        const double k = c.w / visible.width;
        auto at = [&](double x, double y) {
            Uint32 pixel = 0;
            SDL_Rect r{static_cast<int>(x * k), static_cast<int>((visible.height - y) * k), 1, 1};
            SDL_RenderReadPixels(window.sdlRenderer(), &r, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
            auto* b = reinterpret_cast<Uint8*>(&pixel);
            return std::vector<int>{b[0], b[1], b[2]};
        };
        using Rgb = std::vector<int>;
        EXPECT_EQ(at(cx / 2, cy / 2), (Rgb{255, 0, 0}));
        EXPECT_EQ(at(cx * 1.5, cy * 1.5), (Rgb{0, 0, 0}));
        EXPECT_EQ(at(cx - 50, cy), (Rgb{0, 255, 0}));
        EXPECT_EQ(at(cx + 50, cy), (Rgb{0, 0, 255}));
        // The sprite's sides land within two window pixels of where the rule puts them.
        EXPECT_EQ(at(cx - 100 - 2 / k, cy + 25), (Rgb{0, 0, 0}));
        EXPECT_EQ(at(cx - 100 + 2 / k, cy + 25), (Rgb{0, 255, 0}));
        EXPECT_EQ(at(cx + 100 - 2 / k, cy + 25), (Rgb{0, 0, 255}));
        EXPECT_EQ(at(cx + 100 + 2 / k, cy + 25), (Rgb{0, 0, 0}));
        Director::get().reset();
    }
    ImageCache::clear();
    std::filesystem::remove_all(dir);
}
