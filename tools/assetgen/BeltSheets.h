// The two belt sheets: fast (jiasu, warm chevrons running right) and slow (jiansu, cool
// chevrons running left).
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeFastBeltSheet(const JobContext& context);
void makeSlowBeltSheet(const JobContext& context);

}  // namespace assetgen
