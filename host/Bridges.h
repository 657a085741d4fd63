// Which host bridge is present. Decided once at start-up by the platform's entry (the
// windowed desktop game installs its desktop host, the headless runner nothing); tests
// install one and remove it again.
#pragma once

#include "host/AndroidBridge.h"
#include "host/DesktopHost.h"
#include "host/IosBridge.h"

#include <memory>

namespace host {

class Bridges {
public:
    // Installs (or, with null, removes) the Android bridge.
    static void installAndroid(std::shared_ptr<AndroidBridge> bridge);
    // Installs (or, with null, removes) the iOS bridge.
    static void installIos(std::shared_ptr<IosBridge> bridge);
    // Installs (or, with null, removes) the desktop host.
    static void installDesktop(std::shared_ptr<DesktopHost> desktop);
    // Removes every one.
    static void removeAll();

    // The present bridge, or null when absent.
    static AndroidBridge* android();
    static IosBridge* ios();
    static DesktopHost* desktop();
};

}  // namespace host
