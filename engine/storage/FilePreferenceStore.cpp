#include "engine/storage/FilePreferenceStore.h"

#include "engine/core/Console.h"
#include "engine/storage/PreferenceFile.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace engine {

namespace {

std::string lastError() {
    return std::strerror(errno);
}

// Closes a descriptor when the scope ends, whichever way it ends.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failing close is seen (some file systems report write errors here).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The whole file, or nothing with errno set; ENOENT means there is no file.
std::optional<std::string> readWhole(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) return bytes;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

PreferenceEntries load(const std::string& path) {
    auto bytes = readWhole(path);
    if (!bytes) {
        if (errno != ENOENT) {
            Console::write("preferences: cannot read " + path + " (" + lastError() +
                           "); using the defaults");
        }
        return {};
    }
    std::string error;
    auto entries = PreferenceFile::decode(*bytes, error);
    if (!entries) {
        Console::write("preferences: " + path + " is damaged (" + error + "); using the defaults");
        return {};
    }
    return std::move(*entries);
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(std::string path)
    : MemoryPreferenceStore(load(path)), path_(std::move(path)) {}

std::string FilePreferenceStore::defaultPath() {
    char* folder = SDL_GetPrefPath("brask", "plimzo");
    if (!folder) {
        Console::write(std::string("preferences: no per-user folder (") + SDL_GetError() +
                       "); using prefs.dat in the working folder");
        return "prefs.dat";
    }
    std::string path = std::string(folder) + "prefs.dat";
    SDL_free(folder);
    return path;
}

void FilePreferenceStore::persist() {
    const std::string bytes = PreferenceFile::encode(entries());
    const std::string temporary = path_ + ".tmp";
    auto fail = [&](const std::string& what) {
        Console::write("preferences: cannot write " + path_ + " (" + what + ": " + lastError() +
                       ")");
    };

    // Two processes on one file must not write the one temporary file at once; the lock goes
    // with the process, so a writer killed half-way holds nobody up.
    Fd lock(::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0) return fail("lock file");
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return fail("lock");
    }

    Fd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0) return fail("temporary file");
    // The data must be on disk before the rename makes it the file, or a crash could leave a
    // renamed but empty file.
    if (!writeAll(out.get(), bytes) || ::fsync(out.get()) != 0 || !out.close()) {
        int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return fail("temporary file");
    }
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return fail("rename");
    }
    // The rename itself lives in the folder; without this a crash may bring back the old file.
    Fd folder(::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ::fsync(folder.get()) != 0) return fail("folder");
}

}  // namespace engine
