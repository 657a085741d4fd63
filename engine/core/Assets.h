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
    // Whether a name read from an asset file (a font's page, say) stays inside the folder it
    // is looked up in: a relative path with no ".." part, no empty part and no NUL byte.
    static bool isContainedPath(const std::string& path);
    // No asset file is larger; a larger one is refused rather than read into memory.
    static constexpr long long kMaxFileBytes = 64LL << 20;

    // Whole file contents, or nothing (with one console line naming the file) when missing.
    static std::optional<std::string> readText(const std::string& path);
    // The bytes of a resolved file, or nothing (with one console line naming the file) when it
    // cannot be read or is larger than kMaxFileBytes.
    static std::optional<std::string> readFile(const std::string& fullPath);
};

}  // namespace engine
