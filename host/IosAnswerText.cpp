/*
 * Joins a dictionary into one text: b=2 and a=1 give "a=1, b=2".
 */
#include "host/IosAnswerText.h"

namespace host {

std::string iosAnswerText(const IosDictionary& answer) {
    std::string text;
    for (const auto& [key, value] : answer) {
        // Empty only before the first entry, as each entry adds at least "=".
        if (!text.empty()) text += ", ";
        text += key + "=" + value;
    }
    return text;
}

}  // namespace host
