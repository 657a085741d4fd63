// Which SDL video drivers the window tries, in order, when no driver was asked for by name.
// On a desktop Linux only the display servers that the environment names: with none, SDL
// would fall back to drivers that draw where nobody sees, and probing absent servers prints
// complaints of its own. Everywhere else (the phones, the browser, other desktops) there is
// one driver of the system's own and no such variables: SDL's default choice, written "".
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct VideoDriverChoice {
    std::vector<std::string> drivers;  // to try in order; "" is SDL's default
    std::string whyNone;               // when drivers is empty: why the window cannot open
};

// `displayServers`: whether this system chooses by DISPLAY and WAYLAND_DISPLAY (desktop
// Linux); `getenv` reads the environment.
VideoDriverChoice chooseVideoDrivers(bool displayServers,
                                     const std::function<const char*(const char*)>& getenv);

// Whether this build runs where X11 or Wayland serve the display.
bool hasDisplayServers();

}  // namespace engine
