/*
 * Keeps process-wide values in function statics and one flag: the program's description, the
 * platform name and the quit request. Nothing here acts on a quit request; it stays set for the
 * frame loop to read until resetQuit().
 */
#include "engine/core/Application.h"

#include "engine/core/Misuse.h"

#include <SDL.h>

#include <cctype>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

namespace {
std::string& name() {
#if defined(__ANDROID__)
    static std::string n = "android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    // iOS is tested before plain Apple because __APPLE__ is defined on both.
    static std::string n = "ios";
#elif defined(__APPLE__)
    static std::string n = "mac";
#else
    static std::string n = "linux";
#endif
    return n;
}
bool quitFlag = false;

struct Described {
    AppDescription description;
    bool given = false;
    bool missReported = false;
};
Described& state() {
    static Described d;
    return d;
}
}  // namespace

void Application::describe(AppDescription description) {
    state().description = std::move(description);
    state().given = true;
}

const AppDescription& Application::description() {
    Described& d = state();
    if (!d.given && !d.missReported) {
        // Marked before reporting, so a report that itself asks for the description does not
        // report again.
        d.missReported = true;
        reportMisuse("the engine was used before the program described itself",
                     "call engine::Application::describe with the program's AppDescription first "
                     "thing at start");
    }
    return d.description;
}

bool Application::described() {
    return state().given;
}

std::string Application::platformName() {
    return name();
}
void Application::setPlatformName(std::string n) {
    name() = std::move(n);
}
std::string Application::systemLanguage() {
    std::string code;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL lists locales in order of preference, so the first is the user's choice. Its text is
        // copied before the list is freed.
        if (locales[0].language) code = locales[0].language;
        SDL_free(locales);
    }
    // tolower is undefined for negative values, hence the cast to unsigned char.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

void Application::quit() {
    quitFlag = true;
}
bool Application::quitRequested() {
    return quitFlag;
}
void Application::resetQuit() {
    quitFlag = false;
}

}  // namespace engine
