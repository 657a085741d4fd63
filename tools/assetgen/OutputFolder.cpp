#include "tools/assetgen/OutputFolder.h"

#include "tools/assetgen/AssetError.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace assetgen {

namespace fs = std::filesystem;

OutputFolder::OutputFolder(fs::path root) : root_(std::move(root)) {}

bool readWholeFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return !in.bad();
}

void OutputFolder::write(const std::string& relPath, const std::string& bytes, bool always) {
    const fs::path target = root_ / relPath;
    std::string existing;
    if (!always && readWholeFile(target, existing) && existing == bytes) {
        ++unchanged_;
        return;
    }
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);  // another writer may have made it first

    // Readers (a game running from res/, the other build writing the same file) must never
    // see half a file: write beside the target under a name of our own, then rename over it.
    static std::atomic<unsigned> sequence{0};
    const fs::path temp =
        target.parent_path() / ("." + target.filename().string() + ".tmp-" +
                                std::to_string(::getpid()) + "-" + std::to_string(sequence++));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            throw AssetError("cannot write " + temp.string());
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw AssetError("cannot rename into " + target.string() + ": " + ec.message());
    }
    ++written_;
}

}  // namespace assetgen
