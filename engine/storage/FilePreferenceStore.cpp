#include "engine/storage/FilePreferenceStore.h"

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/storage/PreferenceFile.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// A page without threads writes on the game's thread: its file system is memory, and the
// write is over at once.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define INLINE_PREFERENCE_WRITER 1
#endif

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

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What opening the store found.
struct Opened {
    std::string file;  // the file that is read and written; empty when the path was refused
    PreferenceEntries entries;
    bool setAside = false;  // the file is damaged or unreadable: keep it before writing anew
};

Opened open(const std::string& path) {
    Opened out;
    auto refuse = [&](const std::string& why) {
        Console::write("preferences: " + path + " " + why + "; the values are kept in memory only");
        out.file.clear();
        return out;
    };
    if (path.empty()) return refuse("is no file name");
    out.file = path;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return out;
        // Without the folder's permission nothing can be read or written; the write says so.
        Console::write("preferences: cannot read " + path + " (" + lastError() +
                       "); using the defaults");
        return out;
    }
    if (S_ISLNK(info.st_mode)) {
        // Written beside the file the link points to, so that the link stays a link.
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) return refuse("is a symbolic link to nothing usable (" + lastError() + ")");
        out.file = real;
        std::free(real);
        if (::lstat(out.file.c_str(), &info) != 0)
            return refuse("is a symbolic link to nothing usable (" + lastError() + ")");
    }
    if (!S_ISREG(info.st_mode)) return refuse("is not a regular file");

    // Never follow a link planted since, and never wait on a pipe swapped in since.
    Fd fd(::open(out.file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0) {
        Console::write("preferences: cannot read " + path + " (" + lastError() +
                       "); using the defaults");
        out.setAside = true;
        return out;
    }
    if (!S_ISREG(opened.st_mode)) return refuse("is not a regular file");
    if (opened.st_size > FilePreferenceStore::kMaxBytes) {
        Console::write("preferences: " + path + " is damaged (larger than " +
                       std::to_string(FilePreferenceStore::kMaxBytes) +
                       " bytes); using the defaults");
        out.setAside = true;
        return out;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            Console::write("preferences: cannot read " + path + " (" + lastError() +
                           "); using the defaults");
            out.setAside = true;
            return out;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        // A file that grows while it is read is not a file to trust.
        if (static_cast<long long>(bytes.size()) > FilePreferenceStore::kMaxBytes) {
            Console::write("preferences: " + path + " is damaged (larger than " +
                           std::to_string(FilePreferenceStore::kMaxBytes) +
                           " bytes); using the defaults");
            out.setAside = true;
            return out;
        }
    }
    auto decoded = PreferenceFile::decode(bytes);
    out.entries = std::move(decoded.entries);
    if (!decoded.damage.empty()) {
        Console::write("preferences: " + path + " is damaged (" + decoded.damage + "); " +
                       (out.entries.empty() ? std::string("using the defaults")
                                            : "keeping the " + std::to_string(out.entries.size()) +
                                                  " entries that read cleanly") +
                       ", and the file is kept aside before the next write");
        out.setAside = true;
    }
    return out;
}

}  // namespace

// Commits states to the file in the background, one at a time, the latest one only.
class FilePreferenceStore::Writer {
public:
#ifdef INLINE_PREFERENCE_WRITER
    Writer(std::string file, bool setAside) : file_(std::move(file)), setAside_(setAside) {}

    ~Writer() = default;

    void submit(std::string bytes) {
        commit(bytes, messages_);
    }

    void waitForAll() {}
#else
    Writer(std::string file, bool setAside)
        : file_(std::move(file)), setAside_(setAside), thread_([this] { run(); }) {}

    ~Writer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void submit(std::string bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ = std::move(bytes);
            ++submitted_;
        }
        wake_.notify_all();
    }

    void waitForAll() {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t target = submitted_;
        done_.wait(lock, [&] { return committed_ >= target; });
    }
#endif

    // What the writer has to say, taken for the game's thread to write out.
    std::vector<std::string> takeMessages() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(messages_, {});
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || pending_; });
            if (!pending_) return;  // stopping with nothing left to write
            std::string bytes = std::move(*pending_);
            pending_.reset();
            const uint64_t seq = submitted_;
            lock.unlock();
            std::vector<std::string> said;
            commit(bytes, said);
            lock.lock();
            messages_.insert(messages_.end(), said.begin(), said.end());
            committed_ = seq;
            done_.notify_all();
        }
    }

    // Keeps a damaged file under a new name; it stays in place until the new one replaces it.
    void keepAside(std::vector<std::string>& said) {
        for (int n = 1; n < 1000; ++n) {
            const std::string aside = file_ + ".damaged-" + std::to_string(n);
            int linked = ::link(file_.c_str(), aside.c_str());
#ifdef RENAME_NOREPLACE
            if (linked != 0 && errno != EEXIST && errno != ENOENT) {
                // File systems without hard links: move it, never over another file.
                linked =
                    ::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
            }
#endif
            if (linked == 0) {
                said.push_back("preferences: the damaged file is kept as " + aside);
                return;
            }
            if (errno == ENOENT) return;  // nothing there to keep any more
            if (errno != EEXIST) break;
        }
        said.push_back("preferences: cannot keep the damaged file " + file_ + " aside (" +
                       lastError() + "); it is left as it is and the values stay in memory");
        keepInMemory_ = true;
    }

    // Removes temporary files of writers that were killed: whoever holds the lock is the only
    // writer, so any temporary file of this store that is there now is left over.
    void removeLeftovers() {
        const std::string prefix = nameOf(file_) + ".tmp-";
        DIR* dir = ::opendir(folderOf(file_).c_str());
        if (!dir) return;
        while (dirent* entry = ::readdir(dir)) {
            if (std::string_view(entry->d_name).starts_with(prefix))
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::closedir(dir);
    }

    void commit(const std::string& bytes, std::vector<std::string>& said) {
        auto fail = [&](const std::string& what) {
            said.push_back("preferences: cannot write " + file_ + " (" + what + ": " + lastError() +
                           ")");
        };
        if (keepInMemory_) return;
        // Two processes on one file must not write at once; the lock goes with the process,
        // so a writer killed half-way holds nobody up.
        Fd lock(::open((file_ + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (lock.get() < 0) return fail("lock file");
        while (::flock(lock.get(), LOCK_EX) != 0) {
            if (errno != EINTR) return fail("lock");
        }
        if (setAside_) {
            setAside_ = false;
            keepAside(said);
            if (keepInMemory_) return;
        }
        removeLeftovers();

        // A new file of a fresh name: nothing planted under a known name is ever opened.
        std::string temporary = file_ + ".tmp-XXXXXX";
        Fd out(::mkostemp(temporary.data(), O_CLOEXEC));
        if (out.get() < 0) return fail("temporary file");
        // The data must be on disk before the rename makes it the file, or a crash could
        // leave a renamed but empty file.
        if (!writeAll(out.get(), bytes) || ::fsync(out.get()) != 0 || !out.close()) {
            int saved = errno;
            ::unlink(temporary.c_str());
            errno = saved;
            return fail("temporary file");
        }
        if (::rename(temporary.c_str(), file_.c_str()) != 0) {
            int saved = errno;
            ::unlink(temporary.c_str());
            errno = saved;
            return fail("rename");
        }
        // The rename itself lives in the folder; without this a crash may bring back the old
        // file.
        Fd folder(::open(folderOf(file_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0 || ::fsync(folder.get()) != 0) return fail("folder");
    }

    const std::string file_;
    bool setAside_;              // writer thread only
    bool keepInMemory_ = false;  // writer thread only: the damaged file could not be kept

    std::mutex mutex_;
    std::condition_variable wake_;  // a state to write, or stop
    std::condition_variable done_;  // a state was committed
    std::optional<std::string> pending_;
    uint64_t submitted_ = 0;  // states handed over so far
    uint64_t committed_ = 0;  // the latest state on disk (or failed) is this one
    bool stop_ = false;
    std::vector<std::string> messages_;
#ifndef INLINE_PREFERENCE_WRITER
    std::thread thread_;  // last: starts when everything above is ready
#endif
};

FilePreferenceStore::FilePreferenceStore(std::string path) : path_(std::move(path)) {
    Opened opened = open(path_);
    loadEntries(std::move(opened.entries));
    if (!opened.file.empty())
        writer_ = std::make_unique<Writer>(std::move(opened.file), opened.setAside);
}

FilePreferenceStore::~FilePreferenceStore() {
    flush();
}

std::string FilePreferenceStore::defaultPath() {
    const AppDescription& app = Application::description();
    char* folder = SDL_GetPrefPath(app.organization.c_str(), app.application.c_str());
    if (!folder) {
        Console::write(std::string("preferences: no per-user folder (") + SDL_GetError() +
                       "); using prefs.dat in the working folder");
        return "prefs.dat";
    }
    std::string path = std::string(folder) + "prefs.dat";
    SDL_free(folder);
    return path;
}

bool FilePreferenceStore::persistent() const {
    return writer_ != nullptr;
}

namespace {
std::function<void()>& afterWrite() {
    static std::function<void()> f;
    return f;
}
}  // namespace

void FilePreferenceStore::setAfterWrite(std::function<void()> f) {
    afterWrite() = std::move(f);
}

void FilePreferenceStore::persist() {
    if (!writer_) return;
    writer_->submit(PreferenceFile::encode(entries()));
    for (const auto& line : writer_->takeMessages()) Console::write(line);
    if (afterWrite()) afterWrite()();
}

void FilePreferenceStore::flush() {
    if (!writer_) return;
    writer_->waitForAll();
    for (const auto& line : writer_->takeMessages()) Console::write(line);
    if (afterWrite()) afterWrite()();
}

}  // namespace engine
