// The loading screen: one line of text for a second, then every sprite sheet and sound is
// loaded at once, the title music starts and a new title screen takes over. In a window the
// images are decoded and uploaded during that second already, a few each frame.
#pragma once

#include "engine/core/Layer.h"

#include <memory>

namespace engine {
class Label;
}

namespace gameScene {

class LoadScene : public engine::Scene {
public:
    LoadScene();
    std::string className() const override { return "LoadScene"; }

    // Once per process, before the first loading screen is built: sets up the sound module
    // (the switches are read) and sets the title-visit counter to 0. Later calls do nothing.
    static void loadModule();
    // Tests only: let the next loadModule run again.
    static void resetModuleForTests();

    std::shared_ptr<engine::Label> label;  // "正在拼命加载中..", centred on the design area

    // How long the text shows before the load, in seconds.
    static constexpr double kWait = 1.0;

private:
    void load();
};

}  // namespace gameScene
