// The game binary: the standalone start in a window, or the headless runner.
#include "app/Program.h"

int main(int argc, char** argv) {
    return app::runProgram(argc, argv);
}
