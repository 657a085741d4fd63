#include "app/ScriptFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {

namespace {
// No script is larger; a larger file is no script.
constexpr std::uintmax_t kMaxScriptBytes = 64u << 20;
}  // namespace

std::optional<engine::Script> loadScriptFile(const std::string& path, std::string& error) {
    std::error_code ec;
    // A folder opens as a stream that reads nothing: it would pass as an empty script.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read script " + path + " (" +
                (ec ? ec.message() : std::string("not a regular file")) + ")";
        return std::nullopt;
    }
    if (std::filesystem::file_size(path, ec) > kMaxScriptBytes) {
        error = "cannot read script " + path + " (larger than " + std::to_string(kMaxScriptBytes) +
                " bytes)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) {
        error = "cannot read script " + path;
        return std::nullopt;
    }
    return engine::Script::parse(text.str(), path, error);
}

}  // namespace app
