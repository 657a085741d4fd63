// A script of timed input read from a file, for the game binary and the embedded SDL entry.
#pragma once

#include "engine/platform/Script.h"

#include <optional>
#include <string>

namespace app {

// The script in `path`; nothing (and `error` says why) for a file that is missing, not a
// regular file, larger than any script, or not a script.
std::optional<engine::Script> loadScriptFile(const std::string& path, std::string& error);

}  // namespace app
