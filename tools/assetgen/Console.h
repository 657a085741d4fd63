// One whole line at a time on standard output, from any worker thread.
#pragma once

#include <string>

namespace assetgen {

void consoleLine(const std::string& line);

}  // namespace assetgen
