#include "orvendel/SceneEx.h"

namespace orvendel {

std::weak_ptr<ResultDialog> resultDialog;

namespace {
constexpr int kToastLevel = 10;  // above the scene's own layers
}

void braskInit(engine::Scene& scene) {
    auto dialog = std::make_shared<ResultDialog>();
    resultDialog = dialog;
    scene.addChild(dialog, kToastLevel);
}

}  // namespace orvendel
