#include "engine/core/Assets.h"

#include "engine/core/Console.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
    std::vector<std::string> all{list().defaultLocation};
    all.insert(all.end(), list().folders.begin(), list().folders.end());
    return all;
}

std::optional<std::string> Assets::resolve(const std::string& path) {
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

std::optional<std::string> Assets::readText(const std::string& path) {
    auto full = resolve(path);
    if (!full) {
        Console::write("asset not found: " + path);
        return std::nullopt;
    }
    std::ifstream in(*full, std::ios::binary);
    if (!in) {
        Console::write("asset unreadable: " + *full);
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace engine
