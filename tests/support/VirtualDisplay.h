// An X server of its own for a test: Xvfb on a free display number, reachable only through
// its local socket, stopped when the object goes. Where Xvfb is not installed or cannot start
// here, running() is false and why() says what happened, so that the test can skip.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class VirtualDisplay {
public:
    // A screen of width x height px at 24 bits; waits at most ten seconds for the server.
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    // The display's name for DISPLAY (":N").
    const std::string& name() const { return name_; }
    const std::string& why() const { return why_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string why_;
};

}  // namespace testsupport
