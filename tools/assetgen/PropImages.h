// The world's props: the spike, and the reserve hazards' gem, spiked ball, rope, post and
// spear.
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makePropImages(const JobContext& context);

}  // namespace assetgen
