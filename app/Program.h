// The game binary's whole run: the command line read, the standalone start in a window or
// under the headless runner, the trace closed at the end.
#pragma once

namespace app {

// Gives the process's exit status: 0 after a run, 1 when no window opens, 2 for a bad
// command line, script or trace file, or an unknown first scene.
int runProgram(int argc, char** argv);

}  // namespace app
