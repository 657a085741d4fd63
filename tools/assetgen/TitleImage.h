// The title screen's backdrop (mainui/mainback.jpg): the run's world seen from a little
// higher, with the game's name large in the upper left.
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeTitleImage(const JobContext& context);

}  // namespace assetgen
