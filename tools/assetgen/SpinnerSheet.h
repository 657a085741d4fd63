// The loading spinner (loading) that the rank screen shows while its list is fetched.
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeSpinnerSheet(const JobContext& context);

}  // namespace assetgen
