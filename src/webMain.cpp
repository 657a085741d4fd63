// The browser build's program: the standalone start in the page's canvas, with the page as
// its host. The page (web/page) hands the command line over from its address, mounts the
// browser's storage where SDL keeps the preference folder before this runs, and shows the
// toasts and the share sheet.
#include "app/Program.h"
#include "engine/render/SystemFont.h"
#include "engine/storage/FilePreferenceStore.h"
#include "host/Bridges.h"
#include "host/web/WebBridge.h"

#include <emscripten/emscripten.h>

#include <memory>

namespace {

// Copies the preference folder to the browser's storage; the page coalesces copies that
// overlap.
EM_JS(void, syncPreferences, (), {
    if (Module.plimzoHost) Module.plimzoHost.syncPreferences();
});

}  // namespace

// SDL's audio calls two of Emscripten's helpers that nothing declares (web/page/library.js).
extern "C" void webKeepSdlHelpers();

int main(int argc, char** argv) {
    webKeepSdlHelpers();
    host::Bridges::installIos(std::make_shared<host::WebBridge>());
    // The page has no font lookup: the labels use the font it ships.
    engine::SystemFont::useShippedFonts({{"/fonts/wqy-microhei.ttc", 0}});
    engine::FilePreferenceStore::setAfterWrite([] { syncPreferences(); });
    return app::runProgram(argc, argv);
}
