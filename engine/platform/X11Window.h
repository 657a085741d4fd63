// What a window manager does for a window that asks for full screen, done by the program when
// the X server has no window manager: SDL then believes the window has the screen's size while
// the server keeps the old one, and the picture is laid out for a size nobody sees. Off X11
// (or built without it) every call does nothing.
#pragma once

struct SDL_Window;

namespace engine {

class X11Window {
public:
    // Whether `window` is an X11 window whose server has no window manager running.
    static bool unmanaged(SDL_Window* window);
    // The size the X server has for `window`, in pixels; false off X11.
    static bool serverSize(SDL_Window* window, int& width, int& height);
    // Moves and sizes `window` on the server (screen pixels) and raises it.
    static void moveResize(SDL_Window* window, int x, int y, int width, int height);
};

}  // namespace engine
