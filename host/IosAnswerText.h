// The one-text form of a dictionary answer of the iOS host, shared by every iOS bridge so
// that the same answer reads the same in the console: "key=value" entries in key order,
// joined by ", ".
#pragma once

#include "host/IosBridge.h"

#include <string>

namespace host {

std::string iosAnswerText(const IosDictionary& answer);

}  // namespace host
