// The game functions handed to the host, by the integer handle issued for each. Bridges issue
// a handle when a call passes a function; the host's call back through that handle lands in
// call(), which runs the function under the director's guard like any other callback (and
// writes a hostCallback trace event).
#pragma once

#include "host/AndroidArg.h"

#include <string>

namespace host {

class GameFunctions {
public:
    // Keeps `function` for the life of the program and gives its handle (1, 2, ...).
    static int issue(GameFunction function);
    // Calls the function of `handle` with `arg`; false (and one console line) for a handle
    // that was never issued. A failure inside the function goes to the error report.
    static bool call(int handle, const std::string& arg);
};

}  // namespace host
