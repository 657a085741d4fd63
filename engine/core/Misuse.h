// A caller that uses the engine wrongly hears about it: a debug build stops at an assert
// after a line that says what the caller did and what to do instead; a release build writes
// that line to the console once per call and carries on as if the call had not been made.
#pragma once

#include <string_view>

namespace engine {

// `what`: what the caller did ("addChild: the child is null"); `instead`: what to do.
void reportMisuse(std::string_view what, std::string_view instead);

}  // namespace engine
