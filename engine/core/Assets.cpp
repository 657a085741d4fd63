/*
 * Turns asset paths into files on disk and reads them whole. The search list is process-wide
 * state, and resolve() walks it anew on each call, so a folder added later affects later lookups
 * only. readText() chains resolve() and readFile(), and both report their own failure on the
 * console.
 */
#include "engine/core/Assets.h"

#include "engine/core/Console.h"

#include <filesystem>
#include <fstream>

namespace engine {

namespace {
struct SearchList {
    std::string defaultLocation;
    std::vector<std::string> folders;
};
SearchList& list() {
    static SearchList l;
    return l;
}

std::string join(const std::string& folder, const std::string& path) {
    // An empty folder leaves the path relative, which makes it relative to the working folder.
    if (folder.empty()) return path;
    if (folder.back() == '/') return folder + path;
    return folder + "/" + path;
}
}  // namespace

void Assets::setDefaultLocation(const std::string& folder) {
    list().defaultLocation = folder;
}
void Assets::addSearchPath(const std::string& folder) {
    list().folders.push_back(folder);
}
void Assets::clearSearchPaths() {
    list().folders.clear();
}

std::vector<std::string> Assets::searchPaths() {
    // The default location is listed even when empty, so clearing the added folders still leaves
    // one place to look.
    std::vector<std::string> all{list().defaultLocation};
    all.insert(all.end(), list().folders.begin(), list().folders.end());
    return all;
}

std::optional<std::string> Assets::resolve(const std::string& path) {
    // With an error code the file checks do not throw; a folder that cannot be examined counts as
    // not holding the file.
    std::error_code ec;
    if (!path.empty() && path.front() == '/') {
        if (std::filesystem::is_regular_file(path, ec)) return path;
        return std::nullopt;
    }
    for (const auto& folder : searchPaths()) {
        std::string candidate = join(folder, path);
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

bool Assets::isContainedPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The bound includes the end of the string so that a trailing slash yields an empty last part:
    // "a/" gives "a", then "", and is refused. Whole parts are compared, so "a..b" passes.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + start, end - start);
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Assets::readText(const std::string& path) {
    auto full = resolve(path);
    if (!full) {
        Console::write("asset not found: " + path);
        return std::nullopt;
    }
    return readFile(*full);
}

std::optional<std::string> Assets::readFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        Console::write("asset unreadable: " + fullPath);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    // The last read usually comes up short and fails, yet still delivers bytes. A file of 70000
    // bytes gives 65536, then 4464, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each block, so memory passes the limit by at most one buffer.
        if (static_cast<long long>(bytes.size()) > kMaxFileBytes) {
            Console::write("asset is too large: " + fullPath + " (more than " +
                           std::to_string(kMaxFileBytes) + " bytes)");
            return std::nullopt;
        }
    }
    // Reaching the end sets eof and fail but not bad, so this catches real read errors only.
    if (in.bad()) {
        Console::write("asset unreadable: " + fullPath);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace engine
