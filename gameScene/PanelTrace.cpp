/*
 * Writes one "panel" trace event from the two texts given.
 */
#include "gameScene/PanelTrace.h"

#include "engine/core/Trace.h"

namespace gameScene {

void tracePanel(const std::string& name, const std::string& op) {
    engine::Trace::event("panel", {{"name", name}, {"op", op}});
}

}  // namespace gameScene
