// Appending JSON to an answer: strings escaped (the texts are checked UTF-8 already, so only
// quotes, backslashes and controls need escapes), numbers in decimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rankserver {

class JsonText {
public:
    static void appendString(std::string& out, std::string_view text) {
        static const char* hex = "0123456789abcdef";
        out.push_back('"');
        for (char c : text) {
            auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(c);
            } else if (u < 0x20 || u == 0x7F) {
                out.append("\\u00");
                out.push_back(hex[u >> 4]);
                out.push_back(hex[u & 0x0F]);
            } else {
                out.push_back(c);
            }
        }
        out.push_back('"');
    }
    static void appendNumber(std::string& out, std::int64_t v) { out.append(std::to_string(v)); }
};

}  // namespace rankserver
