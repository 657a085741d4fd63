// The trace's record of the dim layer and the panels coming and going over a run:
// {"ev":"panel","name":"colorLayer"|"PauseLayer"|"OverLayer","op":"add"|"remove"}.
#pragma once

#include <string>

namespace gameScene {

void tracePanel(const std::string& name, const std::string& op);

}  // namespace gameScene
