// Call traces for failure reports. The trace of an exception is taken where it is thrown,
// so the report starts at the code that failed, not at the guard that caught it.
#pragma once

#include <string>

namespace engine {

class CallTrace {
public:
    // The trace of the exception thrown most recently on this thread (empty if unknown).
    static std::string ofLastThrow();
    // The trace of the current call stack.
    static std::string here(int skipFrames = 1);
};

}  // namespace engine
