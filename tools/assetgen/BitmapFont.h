// The score font: white letters with a dark outline and a drop shadow, so the number reads
// over the sky and over the panels. Written as a BMFont text description and one page.
#pragma once

#include "tools/assetgen/Job.h"

namespace assetgen {

void makeBitmapFont(const JobContext& context);

}  // namespace assetgen
