// The system clipboard of the windowed platform (text only).
#pragma once

#include <string>

namespace engine {

class Clipboard {
public:
    // Puts `text` (UTF-8) on the clipboard; false, with one console line, when the platform
    // has none (no window open).
    static bool setText(const std::string& text);
    // The clipboard's text; empty when it holds none.
    static std::string text();
};

}  // namespace engine
