// Every job that makes res/, heaviest first so that a few threads finish together.
#pragma once

#include "tools/assetgen/Job.h"

#include <vector>

namespace assetgen {

std::vector<Job> allJobs();

}  // namespace assetgen
