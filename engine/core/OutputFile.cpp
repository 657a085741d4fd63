#include "engine/core/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

bool waitsForAReader(mode_t mode) {
    return S_ISFIFO(mode) || S_ISSOCK(mode);
}

}  // namespace

std::FILE* openOutputFile(const std::string& path, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && waitsForAReader(info.st_mode)) {
        why = "not a regular file";
        return nullptr;
    }
    // Without a reader, a FIFO put there since the check refuses a non-blocking open at once
    // instead of waiting; with one it opens, and the check below refuses it.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return nullptr;
    }
    if (::fstat(fd, &info) != 0 || waitsForAReader(info.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace engine
