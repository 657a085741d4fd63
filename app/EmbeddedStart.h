// The embedded start: the game inside a host application that tells it where it is installed.
// The host's answers decide the asset folders: the install folder's "res/" and the folder
// itself come before the game's own "res/", so a file the host installed wins.
#pragma once

namespace app {

// Runs the embedded start, steps in order. The steps that talk to the host run under a guard:
// the first failure stops the rest and is written out through the embedded error report,
// which stays in force for every later failure. Gives true when the start got to the loading
// screen.
bool embeddedStart();

}  // namespace app
