// The toolkit's screens that the program can start with: `--start launcher` opens the
// toolkit's demo launcher.
#pragma once

namespace app {

void registerToolkitScenes();

}  // namespace app
