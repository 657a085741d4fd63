// The run's backdrop: the static sky (back), the cloud band (cloud), the two tiles of the
// far band (back21, back22), the near band (back1) and the ground tile (ground1).
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeSkyImages(const JobContext& context);
void makeBandImages(const JobContext& context);
void makeGroundImage(const JobContext& context);

}  // namespace assetgen
