// Call traces for failure reports, taken with the unwinder (libgcc's, libunwind or Apple's),
// so they need nothing of glibc.
//
// A report should start at the code that failed, not at the guard that caught the failure;
// by the time a catch runs, those frames are gone. A program that wants that records each
// throw with recordThrow() from a throw hook of its own (the standalone binary hooks the
// runtime's throw; the embedded library wraps only its own code's throws, so that it never
// interposes on a host's exceptions). Without a recorded throw the trace starts at the catch.
#pragma once

#include <string>

namespace engine {

class CallTrace {
public:
    // The trace of the exception object `thrown` (the address a catch by reference sees), as
    // recorded where it was thrown on this thread; the current call stack when that throw was
    // not recorded. With null (a catch of anything): the last throw recorded on this thread.
    static std::string ofCaught(const void* thrown);
    // The trace of the current call stack, leaving out `skipFrames` frames (1: this one).
    static std::string here(int skipFrames = 1);

    // Called by a throw hook at the throw, before the runtime unwinds: keeps the stack from
    // the hook's caller on, with the thrown object's address.
    static void recordThrow(const void* thrown);
};

}  // namespace engine
