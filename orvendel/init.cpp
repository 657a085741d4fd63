#include "orvendel/init.h"

#include "engine/core/Console.h"

namespace orvendel {

std::string appTag;

namespace {
// The log switch as given: unset until OrvendelInit, and after a call without one.
std::optional<bool> braskShowLog;
}  // namespace

void OrvendelInit(std::string packAgeName, std::optional<bool> showLog) {
    appTag = std::move(packAgeName);
    braskShowLog = showLog;
}

bool braskLogEnabled() {
    return braskShowLog.value_or(true);
}

void braskLog(std::string_view str) {
    if (!braskLogEnabled()) return;
    std::string line = "braskLog   ";
    line += str;
    engine::Console::write(line);
}

}  // namespace orvendel
