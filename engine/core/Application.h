// Process-wide facts and requests of the platform: its name, and ending the program.
#pragma once

#include <string>

namespace engine {

class Application {
public:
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
