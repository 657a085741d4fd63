#include "engine/core/Application.h"

namespace engine {

namespace {
std::string& name() {
#if defined(__ANDROID__)
    static std::string n = "android";
#elif defined(__APPLE__)
    static std::string n = "mac";
#else
    static std::string n = "linux";
#endif
    return n;
}
bool quitFlag = false;
}  // namespace

std::string Application::platformName() {
    return name();
}
void Application::setPlatformName(std::string n) {
    name() = std::move(n);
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
