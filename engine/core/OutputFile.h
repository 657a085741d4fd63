// Opening a file the program writes (a trace, a screenshot, a frame log). Opening never waits:
// a FIFO or a socket named as the output would block the run until something reads it (or
// for ever), so such a path is refused, the way a script or preference file that is not a
// regular file is. Files and devices such as /dev/null are written as usual.
#pragma once

#include <cstdio>
#include <string>

namespace engine {

// The file at `path` opened for writing from its start (created when missing, emptied when
// present), or null with the reason in `why` ("not a regular file", or the system's error).
std::FILE* openOutputFile(const std::string& path, std::string& why);

}  // namespace engine
