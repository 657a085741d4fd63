// The preference store of one user, kept in one file (format: PreferenceFile.h).
//
// The whole file is read once, when the store is made; from then on memory is the truth and
// every write puts the whole file back on disk crash-safely: written to a temporary file in
// the same folder, flushed, renamed over the old one, and the folder flushed too. Whenever
// the process dies, the file holds the entries as they stood after one complete write.
//
// A missing file gives the defaults silently. A file that cannot be read or is damaged gives
// the defaults and one console line naming the file and the damage; the next write replaces
// it and keeps nothing of it. A write that cannot reach the disk writes one console line and
// keeps the value in memory.
#pragma once

#include "engine/storage/MemoryPreferenceStore.h"

#include <string>

namespace engine {

class FilePreferenceStore : public MemoryPreferenceStore {
public:
    explicit FilePreferenceStore(std::string path);

    // "prefs.dat" in SDL's per-user folder of the game; "prefs.dat" in the working folder
    // (and a console line) when the system gives no such folder.
    static std::string defaultPath();

    const std::string& path() const { return path_; }

protected:
    void persist() override;

private:
    std::string path_;  // the preference file
};

}  // namespace engine
