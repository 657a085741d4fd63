// The skull shot (kulou): a spinning skull in a green flame.
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeSkullSheet(const JobContext& context);

}  // namespace assetgen
