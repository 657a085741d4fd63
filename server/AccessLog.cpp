/*
 * Turns the details of a request into one text line and gathers lines in a shared buffer, so that
 * the file is written in large blocks. write() formats its line before it takes the mutex and
 * holds the lock only to append; a full buffer, flush(), reopen() and the destructor each empty
 * it. Without an open file, writing and flushing return at once.
 */
#include "server/AccessLog.h"

#include <ctime>
#include <stdexcept>

namespace rankserver {

namespace {

constexpr std::size_t FLUSH_AT_BYTES = 1 << 16;

// Keeps a field a single token: control bytes, spaces, quotes, backslashes and non-ASCII bytes
// become \xNN, so a space is written \x20, and an empty field becomes "-". The limit counts input
// bytes, so 256 of them can grow to 1024 characters before the dots.
void appendEscaped(std::string& out, std::string_view text, std::size_t max = 256) {
    static const char* hex = "0123456789abcdef";
    if (text.empty()) {
        out.push_back('-');
        return;
    }
    for (std::size_t i = 0; i < text.size() && i < max; ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x21 || u >= 0x7F || u == '\\' || u == '"') {
            out += "\\x";
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 0x0F]);
        } else {
            out.push_back(static_cast<char>(u));
        }
    }
    if (text.size() > max) out += "...";
}

}  // namespace

AccessLog::AccessLog(const std::string& path) {
    if (path.empty()) return;
    if (path == "-") {
        // Standard error is borrowed: owned_ stays false, so the destructor does not close it and
        // reopen() leaves it alone.
        file_ = stderr;
        return;
    }
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) throw std::runtime_error("cannot open the access log " + path);
    owned_ = true;
    path_ = path;
}

bool AccessLog::reopen(std::string& error) {
    std::lock_guard lock(mutex_);
    if (!owned_) return true;
    // Opening the new file before closing the old one means that a failure leaves logging as it
    // was.
    std::FILE* fresh = std::fopen(path_.c_str(), "a");
    if (!fresh) {
        error = "cannot open the access log " + path_ + " again; lines stay in the old file";
        return false;
    }
    // Lines buffered so far go to the old file, which must happen before it is closed.
    if (!buffer_.empty()) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }
    std::fclose(file_);
    file_ = fresh;
    return true;
}

AccessLog::~AccessLog() {
    flush();
    if (owned_) std::fclose(file_);
}

void AccessLog::write(std::string_view peer, std::string_view method, std::string_view target,
                      std::string_view action, int status, std::size_t bytes,
                      std::chrono::microseconds took) {
    if (!file_) return;
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    std::string line;
    line.reserve(160);
    line += stamp;
    line.push_back(' ');
    appendEscaped(line, peer);
    line.push_back(' ');
    appendEscaped(line, method, 16);
    line.push_back(' ');
    appendEscaped(line, target);
    line += " action=";
    appendEscaped(line, action, 32);
    line += " status=" + std::to_string(status) + " bytes=" + std::to_string(bytes) +
            " us=" + std::to_string(took.count()) + "\n";
    std::lock_guard lock(mutex_);
    buffer_ += line;
    // Checked after the append, so the buffer can pass 65536 bytes by part of one line, and a
    // block always ends on a whole line.
    if (buffer_.size() >= FLUSH_AT_BYTES) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        std::fflush(file_);
        buffer_.clear();
    }
}

void AccessLog::flush() {
    if (!file_) return;
    std::lock_guard lock(mutex_);
    if (!buffer_.empty()) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }
    std::fflush(file_);
}

}  // namespace rankserver
