/*
 * Registers a factory that makes a new toolkit launcher scene at each call.
 */
#include "app/ToolkitScenes.h"

#include "app/SceneRegistry.h"
#include "orvendel/TestMainScene.h"

namespace app {

void registerToolkitScenes() {
    registerStartScene("launcher", [] { return std::make_shared<orvendel::TestMainScene>(); });
}

}  // namespace app
