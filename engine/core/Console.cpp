#include "engine/core/Console.h"

#include <cstdio>
#include <string>

#if defined(__ANDROID__)
#include "engine/core/Application.h"

#include <android/log.h>
#endif

namespace engine {

namespace {
Console::Sink& sink() {
    static Console::Sink s;
    return s;
}
}  // namespace

void Console::write(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
#if defined(__ANDROID__)
    // An app's standard output goes nowhere on Android: its console is the system log, under
    // the program's name (a line before the program described itself, a misuse report among
    // them, goes under the engine's).
    const char* tag = Application::described() ? Application::description().name.c_str() : "engine";
    __android_log_print(ANDROID_LOG_INFO, tag, "%.*s", static_cast<int>(line.size()), line.data());
    return;
#endif
    // Lines go out at once: a crash must not swallow the last ones.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Console::setSink(Sink s) {
    sink() = std::move(s);
}

}  // namespace engine
