// The toast for every scene. C++ cannot add a member to the engine's Scene from outside,
// so the operation is a free function taking the scene: braskInit(scene) works on any
// scene, the embedding game's own included, and reads as the member call would.
#pragma once

#include "engine/core/Layer.h"
#include "orvendel/ui/ResultDialog.h"

#include <memory>

namespace orvendel {

// The toast made by the latest braskInit. It expires with its scene: lock() gives null once
// that scene has been discarded, so a stale toast cannot be used by mistake.
extern std::weak_ptr<ResultDialog> resultDialog;

// Makes a new toast, stores it in resultDialog and adds it to `scene` at z-order 10.
void braskInit(engine::Scene& scene);

}  // namespace orvendel
