#include "engine/platform/SdlPlatform.h"
#include "engine/platform/VideoDrivers.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/input/TextInput.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/X11Window.h"
#include "engine/render/Image.h"
#include "engine/render/ImagePreloader.h"
#include "engine/render/SdlRenderer.h"
#include "engine/storage/PreferenceStore.h"

#include <SDL.h>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

namespace {
// Without vsync the loop paces itself to the display's rate, or to this one when the display
// does not say.
constexpr int kDefaultHz = 60;

#if defined(__APPLE__) && TARGET_OS_IPHONE
constexpr bool kLifecycleWatched = true;
#else
constexpr bool kLifecycleWatched = false;
#endif

#ifdef __EMSCRIPTEN__
constexpr bool kBrowserPacesFrames = true;
#else
constexpr bool kBrowserPacesFrames = false;
#endif

// A frame's share of moving images decoded ahead into textures: a small part of a 60 Hz frame.
constexpr std::chrono::microseconds kPreloadBudget{3000};

bool noDisplay(const char* error) {
    const AppDescription& app = Application::description();
    const std::string line = app.name + ": no display available (" + error + ")" +
                             (app.noDisplayHint.empty() ? "" : "; ") + app.noDisplayHint;
    // A phone's or a page's standard error goes nowhere: its console is the system log.
    if (hasDisplayServers()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    } else {
        Console::write(line);
    }
    return false;
}
}  // namespace

SdlPlatform::SdlPlatform() = default;

void SdlPlatform::showSurfaceWithoutGl() {
    // At the default priority, so that SDL_FRAMEBUFFER_ACCELERATION in the environment still
    // decides when someone sets it.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

SdlPlatform::~SdlPlatform() {
    if (window_) TextInput::setPlatform({});
    if (preloader_) ImageCache::setPreloader(nullptr);
    preloader_.reset();
    renderer_.reset();
    if (frameTarget_) SDL_DestroyTexture(frameTarget_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (kLifecycleWatched && window_) SDL_DelEventWatch(&SdlPlatform::watchLifecycle, this);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPlatform::initVideo() {
    // A driver asked for by name is tried as it is.
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return noDisplay(SDL_GetError());
        videoInit_ = true;
        return true;
    }
    const VideoDriverChoice choice = chooseVideoDrivers(hasDisplayServers(), &std::getenv);
    std::string errors;
    for (const std::string& driver : choice.drivers) {
        if (!driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            videoInit_ = true;
            return true;
        }
        errors += (errors.empty() ? "" : "; ") + (driver.empty() ? "default" : driver) + ": " +
                  SDL_GetError();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return noDisplay(errors.empty() ? choice.whyNone.c_str() : errors.c_str());
}

bool SdlPlatform::open(const WindowOptions& options) {
    const AppDescription& app = Application::description();
    const Size designSize = app.designSize;
    // The screen turns only between the two sides of the design's own shape.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, designSize.width >= designSize.height
                                           ? "LandscapeLeft LandscapeRight"
                                           : "Portrait PortraitUpsideDown");
    // The mouse is touch 0 already: it must not come in a second time as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!initVideo()) return false;
    // SDL's software renderer would otherwise show its frames through a GL texture on X11,
    // which brings a whole software GL driver into the process (its threads, a hundred MB and
    // milliseconds a present) to copy one picture. The hint is read when the window's surface
    // is first made, so a later fallback to the software renderer turns it off below.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && SDL_strcasecmp(driver, "software") == 0) showSurfaceWithoutGl();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Never larger than the screen it opens on can show, with the design's shape.
    SDL_Rect usable{0, 0, 0, 0};
    if (options.fitToScreen) SDL_GetDisplayUsableBounds(0, &usable);
    const Size wanted =
        options.width > 0 && options.height > 0
            ? Size{static_cast<double>(options.width), static_cast<double>(options.height)}
            : designSize;
    Size size =
        windowSizeToFit(wanted, {static_cast<double>(usable.w), static_cast<double>(usable.h)});
    window_ = SDL_CreateWindow(app.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(size.width), static_cast<int>(size.height), flags);
    if (!window_) return noDisplay(SDL_GetError());
    // The frame is known only once the window exists: shrink again if it does not fit with it.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!options.fullscreen &&
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
        const Size framed = windowSizeToFit(wanted, {static_cast<double>(usable.w - left - right),
                                                     static_cast<double>(usable.h - top - bottom)});
        if (framed.width < size.width) {
            SDL_SetWindowSize(window_, static_cast<int>(framed.width),
                              static_cast<int>(framed.height));
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    // A quarter of the design size at the smallest, so that the screens stay readable.
    SDL_SetWindowMinimumSize(window_, static_cast<int>(designSize.width / 4),
                             static_cast<int>(designSize.height / 4));
    sdlRenderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) {
        showSurfaceWithoutGl();
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer_) return noDisplay(SDL_GetError());
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    renderer_->setReleasePixels(true);
    preloader_ = std::make_unique<ImagePreloader>();
    ImageCache::setPreloader(preloader_.get());
    SDL_RendererInfo info;
    bool known = SDL_GetRendererInfo(sdlRenderer_, &info) == 0;
    if (known && info.name && std::string(info.name) == "software" &&
        (info.flags & SDL_RENDERER_PRESENTVSYNC)) {
        // SDL's software renderer has no vsync of its own: it only sleeps whole
        // milliseconds after each present. The loop paces those frames more exactly.
        SDL_RenderSetVSync(sdlRenderer_, 0);
        known = SDL_GetRendererInfo(sdlRenderer_, &info) == 0;
    }
    vsync_ = known && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_DisplayMode mode;
    int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                 ? mode.refresh_rate
                 : kDefaultHz;
    pacer_.emplace(SDL_GetPerformanceFrequency(), hz);
    software_ = known && info.name && std::string(info.name) == "software";
    const bool unaccelerated =
        software_ && !SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE);
    Console::write(std::string("renderer ") + (known && info.name ? info.name : "unknown") +
                   (unaccelerated ? ", window surface without GL" : "") + ", vsync " +
                   (vsync_ ? "on" : "off") +
                   (vsync_ ? "" : ", frames paced to " + std::to_string(hz) + " Hz"));
    frameTimes_.openLogFromEnvironment();
    // Frames come at the display's rate, steps every 16 ms: motion is drawn between steps.
    Director::get().setInterpolatedDrawing(true);
    updateVisibleSize();
    // SDL collects text from the start on the desktop; only a focused text box wants it (and
    // on phones collecting text is what brings the on-screen keyboard up).
    SDL_StopTextInput();
    TextInput::setPlatform(
        {[this](const Rect& design) { startTextInput(design); }, [] { SDL_StopTextInput(); }});
    // iOS lets an app go to the background only once its handler of the notice has returned:
    // the notice is handled as SDL sends it, not at the next frame.
    if (kLifecycleWatched) SDL_AddEventWatch(&SdlPlatform::watchLifecycle, this);
    lastCounter_ = SDL_GetPerformanceCounter();
    lastTicks_ = SDL_GetTicks();
    return true;
}

int SdlPlatform::watchLifecycle(void* self, SDL_Event* event) {
    if (isLifecycleEvent(event->type)) static_cast<SdlPlatform*>(self)->handleEvent(*event, 0);
    return 0;
}

bool SdlPlatform::isLifecycleEvent(uint32_t type) {
    return type == SDL_APP_WILLENTERBACKGROUND || type == SDL_APP_DIDENTERBACKGROUND ||
           type == SDL_APP_DIDENTERFOREGROUND;
}

void SdlPlatform::updateVisibleSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    Director::get().setVisibleSize(fixedWidthVisibleSize(w, h));
}

Vec2 SdlPlatform::windowToDesign(double x, double y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return screenToDesign(x, y, w, h);
}

void SdlPlatform::startTextInput(const Rect& design) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const double scale = fixedWidthScale(w);
    const double visibleHeight = fixedWidthVisibleSize(w, h).height;
    // The IME's candidate window opens next to this rectangle (window points, y down).
    SDL_Rect r{static_cast<int>(design.x * scale),
               static_cast<int>((visibleHeight - design.maxY()) * scale),
               static_cast<int>(design.width * scale), static_cast<int>(design.height * scale)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void SdlPlatform::toggleFullscreen() {
    if (!window_) return;
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    const bool unmanaged = X11Window::unmanaged(window_);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // With no window manager nobody gives the window its new size: it is given here, as a
    // window manager would.
    if (unmanaged && !full) {
        SDL_Rect bounds{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0)
            X11Window::moveResize(window_, bounds.x, bounds.y, bounds.w, bounds.h);
    } else if (full && windowed_.w > 0) {
        // Not every video driver gives the window its old size back by itself.
        if (unmanaged)
            X11Window::moveResize(window_, windowed_.x, windowed_.y, windowed_.w, windowed_.h);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    // No layout here: right after the switch the size is only the one asked for. The layout
    // follows the size-changed event, from the size the window then has.
}

void SdlPlatform::run() {
    lastCounter_ = SDL_GetPerformanceCounter();
    lastTicks_ = SDL_GetTicks();
#ifdef __EMSCRIPTEN__
    // The browser's animation frames drive the loop; this call does not come back.
    emscripten_set_main_loop_arg(
        [](void* self) {
            if (static_cast<SdlPlatform*>(self)->runFrame()) return;
            emscripten_cancel_main_loop();
            PreferenceStore::get().flush();
        },
        this, 0, 1);
#endif
    while (runFrame()) {
    }
    // The process may end at any moment after the window closes.
    PreferenceStore::get().flush();
}

bool SdlPlatform::runFrame() {
    if (!window_) return false;
    const uint64_t counter = SDL_GetPerformanceCounter();
    const uint32_t ticks = SDL_GetTicks();
    const auto frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto delta =
        static_cast<Micros>(static_cast<double>(counter - lastCounter_) * 1e6 / frequency);
    const Micros span = std::clamp<Micros>(delta, 0, Director::kMaxFrameGap);

    // Each input event runs at its own instant within the frame, not all at its end.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (kLifecycleWatched && isLifecycleEvent(event.type)) continue;  // handled as sent
        Micros offset =
            (static_cast<Micros>(event.common.timestamp) - static_cast<Micros>(lastTicks_)) * 1000;
        handleEvent(event, std::clamp<Micros>(offset, 0, span));
    }
    lastCounter_ = counter;
    lastTicks_ = ticks;
    // Answers that have arrived are handed over without waiting for any that have not.
    HttpClient::get().poll();
    Director::get().advanceFrame(delta);

    // Images asked for ahead come in a few at a time; any other image decoded since the last
    // frame gets its texture here too, so that no frame stalls on a first upload.
    preloader_->step(kPreloadBudget, [this](const Image& image) { renderer_->prepare(image); });
    if (ImageCache::size() != preparedImages_) {
        ImageCache::forEach([this](const Image& image) { renderer_->prepare(image); });
        preparedImages_ = ImageCache::size();
    }
    // A phone's app in the background may not draw: its surface may be gone (Android) or
    // drawing may end the process (iOS).
    if (appSuspended_) {
        if (!kBrowserPacesFrames) waitUntilCounter(pacer_->deadlineAfter(counter));
        return !closed_ && !Application::quitRequested();
    }
    drawFrame();
    const uint64_t drawn = SDL_GetPerformanceCounter();
    SDL_RenderPresent(sdlRenderer_);
    const uint64_t presented = SDL_GetPerformanceCounter();
    frameTimes_.recordFrame(counter, drawn, presented, SDL_GetPerformanceFrequency());

    if (kBrowserPacesFrames) {
        // The browser calls at its display's rate and may not be held up.
    } else if (background_ || !vsync_) {
        waitUntilCounter(pacer_->deadlineAfter(counter));
    } else {
        pacer_->restart();
    }
    return !closed_ && !Application::quitRequested();
}

void SdlPlatform::drawFrame() {
    const Size visible = Director::get().getVisibleSize();
    SDL_Texture* target = frameTarget(visible);
    if (target) SDL_SetRenderTarget(sdlRenderer_, target);
    renderer_->beginFrame(visible);
    renderer_->clear({0, 0, 0, 255});
    Director::get().draw(*renderer_);
    frameTimes_.drawOverlay(*renderer_);
    renderer_->endFrame();
    if (target) {
        SDL_SetRenderTarget(sdlRenderer_, nullptr);
        SDL_RenderCopy(sdlRenderer_, target, nullptr, nullptr);
    }
}

SDL_Texture* SdlPlatform::frameTarget(Size visible) {
    int w = 0, h = 0;
    const Size design = Application::description().designSize;
    if (!software_ || SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 ||
        w >= static_cast<int>(design.width)) {
        // A window grown back to the design size or more needs its frame's memory no longer.
        if (frameTarget_) SDL_DestroyTexture(frameTarget_);
        frameTarget_ = nullptr;
        return nullptr;
    }
    // SDL's software renderer stretches and blends each sprite of a scaled frame on its own,
    // three times the work of copying it unscaled: below the design size the frame is drawn
    // at one design px a pixel and scaled once.
    const int tw = static_cast<int>(std::lround(visible.width));
    const int th = static_cast<int>(std::lround(visible.height));
    if (frameTarget_ && frameTargetSize_ == std::pair{tw, th}) return frameTarget_;
    if (frameTarget_) SDL_DestroyTexture(frameTarget_);
    frameTargetSize_ = {tw, th};
    // The window's own format: the one stretch then needs no conversion.
    frameTarget_ = SDL_CreateTexture(sdlRenderer_, SDL_GetWindowPixelFormat(window_),
                                     SDL_TEXTUREACCESS_TARGET, tw, th);
    if (frameTarget_) {
        SDL_SetTextureBlendMode(frameTarget_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(frameTarget_, SDL_ScaleModeLinear);
    }
    return frameTarget_;
}

void SdlPlatform::postTouch(int id, Vec2 design, TouchPhase phase, Micros offset) {
    Director& d = Director::get();
    // While the clock stands, input waits for it at the current instant.
    Micros at = d.now() + (d.isPaused() ? 0 : offset);
    d.postTouches(at, phase, {Touch{id, design}});
}

int SdlPlatform::fingerTouchId(int64_t fingerId, bool begin) {
    auto it = fingers_.find(fingerId);
    if (it != fingers_.end()) return it->second;
    if (!begin) return -1;
    // The lowest free id above the mouse's 0, so that ids stay small and are reused.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const auto& f) { return f.second == id; }))
        ++id;
    fingers_[fingerId] = id;
    return id;
}

void SdlPlatform::cancelTouches() {
    if (mouseDown_) postTouch(0, {}, TouchPhase::Cancelled, 0);
    mouseDown_ = false;
    for (const auto& [finger, id] : fingers_) postTouch(id, {}, TouchPhase::Cancelled, 0);
    fingers_.clear();
}

void SdlPlatform::enterBackground() {
    if (background_) return;
    background_ = true;
    cancelTouches();
    Director::get().enterBackground();
    Director::get().setPaused(true);
    AudioPlayer::get().suspend();
    // A phone may end a process in the background without a word.
    PreferenceStore::get().flush();
}

void SdlPlatform::enterForeground() {
    if (!background_) return;
    background_ = false;
    Director::get().setPaused(false);
    // The time away is not game time.
    if (pacer_) pacer_->restart();
    lastCounter_ = SDL_GetPerformanceCounter();
    lastTicks_ = SDL_GetTicks();
    AudioPlayer::get().resume();
    Director::get().enterForeground();
}

void SdlPlatform::handleEvent(const SDL_Event& e, Micros offset) {
    Director& d = Director::get();
    switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateVisibleSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            appSuspended_ = true;
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            appSuspended_ = false;
            enterForeground();
            break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is gone with the device: all are made again before the next draw.
            renderer_->forgetTextures();
            preparedImages_ = 0;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                mouseDown_)
                break;
            mouseDown_ = true;
            postTouch(0, windowToDesign(e.button.x, e.button.y), TouchPhase::Began, offset);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            postTouch(0, windowToDesign(e.motion.x, e.motion.y), TouchPhase::Moved, offset);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            postTouch(0, windowToDesign(e.button.x, e.button.y), TouchPhase::Ended, offset);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int id = fingerTouchId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            Vec2 p = screenToDesign(e.tfinger.x * w, e.tfinger.y * h, w, h);
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            if (phase == TouchPhase::Ended) fingers_.erase(e.tfinger.fingerId);
            postTouch(id, p, phase, offset);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            int mx = 0, my = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
            mx = e.wheel.mouseX;
            my = e.wheel.mouseY;
#else
            SDL_GetMouseState(&mx, &my);
#endif
            double notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            Micros at = d.now() + (d.isPaused() ? 0 : offset);
            d.postScroll(at, windowToDesign(mx, my), notches);
            break;
        }
        case SDL_TEXTINPUT: {
            Micros at = d.now() + (d.isPaused() ? 0 : offset);
            std::string text = e.text.text;
            d.postInput(at, [text] { TextInput::insert(text); });
            break;
        }
        case SDL_TEXTEDITING: {
            Micros at = d.now() + (d.isPaused() ? 0 : offset);
            std::string text = e.edit.text;
            d.postInput(at, [text] { TextInput::compose(text); });
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode key = e.key.keysym.sym;
            // While a text box has the focus, Backspace and Enter edit; Backspace repeats.
            if (down && SDL_IsTextInputActive()) {
                Micros at = d.now() + (d.isPaused() ? 0 : offset);
                if (key == SDLK_BACKSPACE) {
                    d.postInput(at, [] { TextInput::backspace(); });
                    break;
                }
                if (!e.key.repeat && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
                    d.postInput(at, [] { TextInput::enter(); });
                    break;
                }
            }
            if (e.key.repeat) break;
            if (key == SDLK_F11) {
                if (down) toggleFullscreen();
                break;
            }
            if (key == SDLK_F3) {
                if (down) frameTimes_.toggleOverlay();
                break;
            }
            Micros at = d.now() + (d.isPaused() ? 0 : offset);
            KeyPhase phase = down ? KeyPhase::Pressed : KeyPhase::Released;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) d.postKey(at, Key::Back, phase);
            if (key == SDLK_SPACE) d.postKey(at, Key::Space, phase);
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
