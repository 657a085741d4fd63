// The embedded start's entry: a host application that has set up the engine's platform calls
// plimzo_main1() once, after it can answer the game's start-up questions (the install path,
// the service address, the log).
#include "app/EmbeddedStart.h"

// Gives 0 when the game reached its loading screen, 1 when the start failed (the failure has
// been written to the host's log).
extern "C" __attribute__((visibility("default"))) int plimzo_main1() {
    return app::embeddedStart() ? 0 : 1;
}
