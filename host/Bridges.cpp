/*
 * One process-wide record holds the three bridges; installing overwrites a slot and releases its
 * previous share, while the getters lend raw pointers that callers must not delete or keep past a
 * later install or removal.
 */
#include "host/Bridges.h"

#include <utility>

namespace host {

namespace {
struct Installed {
    std::shared_ptr<AndroidBridge> android;
    std::shared_ptr<IosBridge> ios;
    std::shared_ptr<DesktopHost> desktop;
};
Installed& installed() {
    // Built on the first call, so an install made during another file's static initialisation
    // still finds it ready.
    static Installed i;
    return i;
}
}  // namespace

void Bridges::installAndroid(std::shared_ptr<AndroidBridge> bridge) {
    installed().android = std::move(bridge);
}

void Bridges::installIos(std::shared_ptr<IosBridge> bridge) {
    installed().ios = std::move(bridge);
}

void Bridges::installDesktop(std::shared_ptr<DesktopHost> desktop) {
    installed().desktop = std::move(desktop);
}

void Bridges::removeAll() {
    installed().android.reset();
    installed().ios.reset();
    installed().desktop.reset();
}

AndroidBridge* Bridges::android() {
    return installed().android.get();
}
IosBridge* Bridges::ios() {
    return installed().ios.get();
}
DesktopHost* Bridges::desktop() {
    return installed().desktop.get();
}

}  // namespace host
