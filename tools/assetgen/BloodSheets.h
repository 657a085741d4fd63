// Blood: the splash of the runner's death (xueyepenjian) and a few loose drops (xue).
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeSplashSheet(const JobContext& context);
void makeBloodSheet(const JobContext& context);

}  // namespace assetgen
