// The headless runner's script reader: any bytes give a script or one error naming a line.
#include "FuzzSupport.h"

#include "engine/platform/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietConsole();
    std::string error;
    auto script = engine::Script::parse(fuzzing::bytes(data, size), "fuzz.script", error);
    if (!script) {
        if (error.rfind("fuzz.script:", 0) != 0) fuzzing::broken("an error that names no line");
        return 0;
    }
    engine::Micros last = 0;
    for (const auto& line : script->lines()) {
        if (line.time < last) fuzzing::broken("times that go back");
        last = line.time;
    }
    return 0;
}
