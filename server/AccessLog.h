// One line per request: time (UTC), peer, method, target, action, status, answer bytes and
// the time taken. Lines are buffered and written out at least every quarter second and at
// the end, so logging costs no system call per request. Outside text is escaped, so a request
// cannot forge log lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace rankserver {

class AccessLog {
public:
    // `path`: a file to append to, "-" for standard error, "" for no log.
    explicit AccessLog(const std::string& path);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void write(std::string_view peer, std::string_view method, std::string_view target,
               std::string_view action, int status, std::size_t bytes,
               std::chrono::microseconds took);
    void flush();
    // Writes out what is buffered, closes the file and opens `path` again, so that after the
    // file was moved away (log rotation) lines go to a new file at the old path. When the
    // path cannot be opened, lines keep going to the old file and `error` says why.
    bool reopen(std::string& error);

private:
    std::string path_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    std::string buffer_;
};

}  // namespace rankserver
