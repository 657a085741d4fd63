// The preference store of one user, kept in one file (format: PreferenceFile.h).
//
// The whole file is read once, when the store is made; from then on memory is the truth. A
// write changes memory at once and hands the whole new state to a background writer, so that
// no frame waits on the disk: the writer coalesces states that pile up (only the latest one
// is written) and commits them in order, each crash-safely: written to a temporary file of
// its own (created new, never through a link) in the same folder, flushed, renamed over the
// old one, and the folder flushed too. flush() waits until every write made before it is on
// disk; the platform flushes on pause, on focus loss and at exit, and the store flushes when
// it is destroyed. Whenever the process dies, the file holds the entries as they stood after
// one complete write, never older than the last flush that returned.
//
// The file is what the path names, or, for a symbolic link, the file it points to (resolved
// once; the link stays). A missing file gives the defaults silently. A path that is not a
// regular file (a device, a pipe, a folder, a link to nothing) or a file larger than
// kMaxBytes is refused with one console line: the store then keeps its values in memory only.
// A file that cannot be read or is damaged gives every entry that still reads cleanly (the
// defaults for the rest) and one console line; before the first new write the damaged file
// is set aside under a new name ("prefs.dat.damaged-1", never overwriting one), with one line.
// A write that cannot reach the disk writes one console line (on the game's thread, at the
// next write or flush) and keeps the value in memory.
#pragma once

#include "engine/storage/MemoryPreferenceStore.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class FilePreferenceStore : public MemoryPreferenceStore {
public:
    // No preference file is larger; a larger one is refused rather than read.
    static constexpr long long kMaxBytes = 4LL << 20;

    explicit FilePreferenceStore(std::string path);
    ~FilePreferenceStore() override;

    // "prefs.dat" in SDL's per-user folder of the game; "prefs.dat" in the working folder
    // (and a console line) when the system gives no such folder.
    static std::string defaultPath();

    // The path the store was given.
    const std::string& path() const { return path_; }
    // Whether values reach a file at all (false for a refused path).
    bool persistent() const;

    void flush() override;

    // Runs on the game's thread after every write and flush has been handed to the file
    // system: a host that mirrors the folder elsewhere (the browser's storage) copies it then.
    // Empty: nothing runs.
    static void setAfterWrite(std::function<void()> afterWrite);

protected:
    void persist() override;

private:
    class Writer;
    std::string path_;
    std::unique_ptr<Writer> writer_;  // null when the path was refused
};

}  // namespace engine
