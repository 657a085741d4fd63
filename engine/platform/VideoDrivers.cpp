/*
 * Builds the list of video drivers to try from the environment, X11 ahead of Wayland, or leaves
 * the choice to SDL where the system has no such variables.
 */
#include "engine/platform/VideoDrivers.h"

namespace engine {

VideoDriverChoice chooseVideoDrivers(bool displayServers,
                                     const std::function<const char*(const char*)>& getenv) {
    VideoDriverChoice choice;
    if (!displayServers) {
        choice.drivers.emplace_back();
        return choice;
    }
    for (auto [variable, driver] :
         {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}}) {
        const char* value = getenv(variable);
        // An empty variable counts as unset: DISPLAY="" with WAYLAND_DISPLAY="wayland-0" gives
        // "wayland" alone.
        if (value && *value) choice.drivers.emplace_back(driver);
    }
    if (choice.drivers.empty()) choice.whyNone = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return choice;
}

bool hasDisplayServers() {
#if defined(__linux__) && !defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

}  // namespace engine
