// Which SDL video drivers the window tries: the desktop's display servers by its environment,
// SDL's own default wherever the system has one driver of its own (phones, the browser).
#include "engine/platform/VideoDrivers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(VideoDriversTest, DisplayServersByEnvironmentElseTheSystemDefault) {
    struct Case {
        const char* name;
        bool displayServers;
        std::map<std::string, std::string> env;
        std::vector<std::string> drivers;
    } cases[] = {
        {"desktop, X11", true, {{"DISPLAY", ":0"}}, {"x11"}},
        {"desktop, Wayland", true, {{"WAYLAND_DISPLAY", "wayland-0"}}, {"wayland"}},
        {"desktop, both", true, {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "w"}}, {"x11", "wayland"}},
        {"desktop, an empty DISPLAY", true, {{"DISPLAY", ""}}, {}},
        {"desktop, none", true, {}, {}},
        {"phone or browser", false, {}, {""}},
        {"phone or browser with DISPLAY set", false, {{"DISPLAY", ":0"}}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        const engine::VideoDriverChoice choice = engine::chooseVideoDrivers(c.displayServers, env);
        EXPECT_EQ(choice.drivers, c.drivers);
        EXPECT_EQ(choice.whyNone.empty(), !c.drivers.empty());
    }
}

}  // namespace
