// Every interface image listed in assets/ui.txt.
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeUiImages(const JobContext& context);

}  // namespace assetgen
