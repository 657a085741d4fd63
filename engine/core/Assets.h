// The asset search list: an asset path such as "gameui/ground1.png" is looked up in the
// platform's default location first, then in each added folder in the order added.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Assets {
public:
    // The platform's own default location (tried first; "" means the working folder).
    static void setDefaultLocation(const std::string& folder);
    static void addSearchPath(const std::string& folder);
    static void clearSearchPaths();
    static std::vector<std::string> searchPaths();  // default location first

    // Full path of the first folder that holds `path`, or nothing. Absolute paths are
    // returned as they are when the file exists.
    static std::optional<std::string> resolve(const std::string& path);
    // Whole file contents, or nothing (with one console line naming the file) when missing.
    static std::optional<std::string> readText(const std::string& path);
};

}  // namespace engine
