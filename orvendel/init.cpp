#include "orvendel/init.h"

#include "engine/core/Console.h"
#include "engine/core/PrintableText.h"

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
    // Log lines carry what the service sent: a control byte must not reach the terminal.
    std::string line = "braskLog   ";
    line += engine::printableText(str);
    engine::Console::write(line);
}

}  // namespace orvendel
