/*
 * Writes a line, its newline and a flush under one lock, so concurrent lines never interleave.
 */
#include "tools/assetgen/Console.h"

#include <cstdio>
#include <mutex>

namespace assetgen {

void consoleLine(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace assetgen
