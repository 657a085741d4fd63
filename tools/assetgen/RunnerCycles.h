// The runner's four cycles as poses over a phase 0..1. Every cycle ends where it starts, so
// an animation repeated without end shows no seam.
#pragma once

#include "tools/assetgen/RunnerFigure.h"

namespace assetgen {

RunnerPose sprintPose(double phase);  // the run: long strides, leaning into the wind
RunnerPose jogPose(double phase);     // the title screen's stroll, and a run's first frame
RunnerPose brakePose(double phase);   // a skidding stop, leaning back
RunnerPose jumpPose(double phase);    // take-off, a forward somersault, and legs out to land

}  // namespace assetgen
