// The iOS app's main. SDL_main.h renames it SDL_main: SDL's UIKit application delegate owns the
// main loop and calls it on the main thread once the app has started. It installs the iOS
// bridge, makes the app bundle the working folder (so that the game's own "res/" is the
// bundle's), and hands over to the embedded library's SDL entry.
#include "PlimzoEmbedded.h"

#include "host/Bridges.h"
#include "host/ios/ObjcIosBridge.h"

#include <SDL.h>
#include <SDL_main.h>
#include <unistd.h>

#include <memory>

int main(int argc, char* argv[]) {
    if (char* bundle = SDL_GetBasePath()) {
        chdir(bundle);
        SDL_free(bundle);
    }
    host::Bridges::installIos(std::make_shared<host::ObjcIosBridge>());
    return plimzo_sdl_main(argc, argv);
}
