/*
 * Builds a form body by running each name and value through a byte-wise escape and joining the
 * results in list order.
 */
#include "engine/net/FormEncoding.h"

namespace engine {

namespace {
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}
}  // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned before the shift: a negative char would index kHex below zero. The bytes C3 A9
        // become %C3%A9.
        auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string formEncode(const FormFields& fields) {
    std::string body;
    for (const auto& f : fields) {
        // Every field adds at least '=', so an empty body means the first field.
        if (!body.empty()) body.push_back('&');
        body += percentEncode(f.name);
        body.push_back('=');
        body += percentEncode(f.value);
    }
    return body;
}

}  // namespace engine
