// The folder the generated files go to (res/). Files are written whole or not at all.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

namespace assetgen {

class OutputFolder {
public:
    explicit OutputFolder(std::filesystem::path root);

    // Writes `bytes` to root/relPath, creating folders as needed. A file that already holds
    // exactly these bytes is left alone, so a rebuild touches nothing, unless `always` asks for
    // a fresh file time. Throws AssetError when the file cannot be written.
    void write(const std::string& relPath, const std::string& bytes, bool always = false);

    const std::filesystem::path& root() const { return root_; }
    int writtenCount() const { return written_; }      // files created or changed
    int unchangedCount() const { return unchanged_; }  // files that already held their bytes

private:
    std::filesystem::path root_;
    std::atomic<int> written_{0};
    std::atomic<int> unchanged_{0};
};

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace assetgen
