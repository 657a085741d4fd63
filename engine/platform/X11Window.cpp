/*
 * Talks to the X server directly about a window that SDL made, past SDL's own record of its size.
 * Each call first gets the X display and window id from SDL, and gives up with false or no action
 * when there are none. Built without ENGINE_HAS_X11, the calls are stubs that answer the same way.
 */
#include "engine/platform/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef ENGINE_HAS_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace engine {

#ifdef ENGINE_HAS_X11
namespace {

bool x11Info(SDL_Window* window, Display*& display, ::Window& xwindow) {
    if (!window) return false;
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of the struct it fills, so it must be set before
    // the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}

}  // namespace

bool X11Window::unmanaged(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Info(window, display, xwindow)) return false;
    // A running window manager names its check window on the root window (EWMH).
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The atom is looked up without being created, so None means that no client has ever named it.
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data);
    // A missing property also returns Success, with type None and count 0, so the status alone
    // proves nothing.
    bool managed = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return !managed;
}

bool X11Window::serverSize(SDL_Window* window, int& width, int& height) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Info(window, display, xwindow)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void X11Window::moveResize(SDL_Window* window, int x, int y, int width, int height) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    // X rejects a zero size, and a negative one would become huge in the unsigned casts.
    if (!x11Info(window, display, xwindow) || width <= 0 || height <= 0) return;
    XMoveResizeWindow(display, xwindow, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XRaiseWindow(display, xwindow);
    // Xlib queues requests; the flush sends them now instead of at some later call.
    XFlush(display);
}

#else

bool X11Window::unmanaged(SDL_Window*) {
    return false;
}
bool X11Window::serverSize(SDL_Window*, int&, int&) {
    return false;
}
void X11Window::moveResize(SDL_Window*, int, int, int, int) {}

#endif

}  // namespace engine
