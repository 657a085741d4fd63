// Which host bridge is present. Decided once at start-up by the platform's entry (the
// desktop game installs none); tests install one and remove it again.
#pragma once

#include "host/AndroidBridge.h"
#include "host/IosBridge.h"

#include <memory>

namespace host {

class Bridges {
public:
    // Installs (or, with null, removes) the Android bridge.
    static void installAndroid(std::shared_ptr<AndroidBridge> bridge);
    // Installs (or, with null, removes) the iOS bridge.
    static void installIos(std::shared_ptr<IosBridge> bridge);
    // Removes both.
    static void removeAll();

    // The present bridge, or null when absent.
    static AndroidBridge* android();
    static IosBridge* ios();
};

}  // namespace host
