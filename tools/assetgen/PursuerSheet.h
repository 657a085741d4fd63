// The pursuer (wushi): a hooded dark warrior floating after the runner, blade raised.
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makePursuerSheet(const JobContext& context);

}  // namespace assetgen
