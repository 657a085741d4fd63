// Process-wide facts and requests: the program's description, the platform's name, and
// ending the program.
#pragma once

#include "engine/core/AppDescription.h"

#include <string>

namespace engine {

class Application {
public:
    // Hands the engine the program's description. Call it first, before any other part of the
    // engine is used (a later call replaces it: tests).
    static void describe(AppDescription description);
    // The description handed over. Asked for before describe(): a misuse (once), and an empty
    // description.
    static const AppDescription& description();
    static bool described();

    // "android", "ios", "mac", "linux", ...: the device's platform name.
    static std::string platformName();
    static void setPlatformName(std::string name);

    // The language the user prefers, as a lower-case ISO 639 code ("zh", "en", ...), from
    // the system's locale settings; "" when the system names none.
    static std::string systemLanguage();

    // Asks the platform to end the program at once (the frame loop stops after this frame).
    static void quit();
    static bool quitRequested();
    static void resetQuit();
};

}  // namespace engine
