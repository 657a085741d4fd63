// The runner's four sheets: stroll (yidianqianpao), braking (yidianshache), running
// (yidianqianchong) and jumping (yindiantiao).
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeStrollSheet(const JobContext& context);
void makeBrakeSheet(const JobContext& context);
void makeRunSheet(const JobContext& context);
void makeJumpSheet(const JobContext& context);

}  // namespace assetgen
