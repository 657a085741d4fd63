// The fixed configuration values, read once before the platform sets up the screen.
#pragma once

namespace config {

// Design width in px: every coordinate of the game is in these units.
constexpr int CONFIG_SCREEN_WIDTH = 1136;
// Nominal design height in px; the visible height follows the screen's shape instead.
constexpr int CONFIG_SCREEN_HEIGHT = 640;
// Scaling policy: the design width fills the screen's width, the height follows.
constexpr const char* CONFIG_SCREEN_AUTOSCALE = "FIXED_WIDTH";
// The game runs in landscape only.
constexpr const char* CONFIG_SCREEN_ORIENTATION = "landscape";
// The platform's diagnostic level; its verbose diagnostics need more than 1, so they stay off.
constexpr int DEBUG = 1;
// No frame-rate display on screen.
constexpr bool DEBUG_FPS = false;
// No periodic memory report.
constexpr bool DEBUG_MEM = false;

}  // namespace config
