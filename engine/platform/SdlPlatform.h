// The windowed platform of the desktop: a resizable landscape window with a vsynced
// renderer, the frame loop, and input. The design area keeps the fixed-width rule through
// every resize; F11 toggles full screen. The mouse's left button is touch 0, fingers are
// touches of their own, Escape (and the Android back key) is the back key, Space is Space.
// Losing focus or going to the background stops the clock and pauses the music. Without
// vsync (or in the background) the loop paces itself to the display's rate. F3 shows the
// frame-time overlay; NAME_FRAME_LOG (NAME: the program's name in capitals) names a file
// that gets every frame's times. Title, sizes and names come from the program's description.
// Images asked for ahead are decoded on a thread and uploaded a few milliseconds' worth a
// frame; an image's decoded pixels are freed once its texture is made. With SDL's software
// renderer a window narrower than the design size gets frames drawn at the design size and
// scaled once.
#pragma once

#include "engine/core/Time.h"
#include "engine/input/Touch.h"
#include "engine/platform/FixedWidthScaling.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/FrameTimes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine {

class ImagePreloader;
class SdlRenderer;

struct WindowOptions {
    // Window size, screen points; 0 x 0 is the program's design size.
    int width = 0;
    int height = 0;
    bool fullscreen = false;  // start on the whole desktop
    // Shrink the window, keeping its shape, until it fits the usable area of the screen it
    // opens on, frame included; off, it opens at exactly width x height.
    bool fitToScreen = true;
};

class SdlPlatform {
public:
    // Opens nothing: a headless run builds one and never calls open().
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the window and its renderer and sets the director's visible size. With no
    // display it writes one line to stderr and returns false.
    bool open(const WindowOptions& options);
    // The frame loop, until the application asks to quit or the window is closed.
    void run();
    // One frame: input at its instants, the clock advanced by the real time since the last
    // frame, the running scene drawn and shown. False once the window was closed.
    bool runFrame();

    // Handles one SDL event that happened `offset` µs into the frame being advanced.
    void handleEvent(const SDL_Event& event, Micros offset);
    // Focus loss and background: the clock stops and the music pauses, once.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }

    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return sdlRenderer_; }
    SdlRenderer* renderer() const { return renderer_.get(); }
    void toggleFullscreen();
    // Starts collecting typed text for a box at `design` (world design px).
    void startTextInput(const Rect& design);
    // Whether the renderer waits for the display's refresh when it presents.
    bool hasVsync() const { return vsync_; }
    FrameTimes& frameTimes() { return frameTimes_; }
    // Draws the running scene (and the frame-time overlay) into the window's next picture,
    // without presenting it.
    void drawFrame();

private:
    // SDL's event watch: the app's lifecycle notices handled as they are sent (iOS).
    static int watchLifecycle(void* self, SDL_Event* event);
    static bool isLifecycleEvent(uint32_t type);
    bool initVideo();
    // Turns SDL's framebuffer acceleration off for the software renderer's window.
    static void showSurfaceWithoutGl();
    // The texture a frame of the software renderer is drawn into when the window is
    // narrower than the design size (null: drawn straight into the window).
    SDL_Texture* frameTarget(Size visible);
    void updateVisibleSize();
    Vec2 windowToDesign(double x, double y) const;
    void postTouch(int id, Vec2 design, TouchPhase phase, Micros offset);
    void cancelTouches();
    int fingerTouchId(int64_t fingerId, bool begin);

    bool videoInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool software_ = false;  // SDL's software renderer
    SDL_Texture* frameTarget_ = nullptr;
    std::pair<int, int> frameTargetSize_{0, 0};
    uint64_t lastCounter_ = 0;  // performance counter at the last frame
    uint32_t lastTicks_ = 0;    // SDL ticks (ms) at the last frame, for event timestamps
    bool vsync_ = false;
    std::optional<FramePacer> pacer_;  // frames paced by the loop itself
    FrameTimes frameTimes_;
    // Decodes what a loading screen asks for while its frames go on (ImageCache::preload).
    std::unique_ptr<ImagePreloader> preloader_;
    size_t preparedImages_ = 0;  // cached images when textures were last made ahead
    bool closed_ = false;
    bool background_ = false;
    bool appSuspended_ = false;  // the app itself is in the background: nothing is drawn
    bool mouseDown_ = false;
    // The window's place and size before full screen, screen points.
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed_;
    std::map<int64_t, int> fingers_;  // SDL finger id -> touch id
};

}  // namespace engine
