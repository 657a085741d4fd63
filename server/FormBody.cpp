/*
 * Splits a form body at each '&', divides every pair at its first '=' and decodes both halves.
 * parse() gives up on the first fault with a text in `error`, so a caller gets the whole form or
 * none. find() serves both the check for repeated names and later lookups.
 */
#include "server/FormBody.h"

namespace rankserver {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes '+' and %XX: "%4a" gives 4 * 16 + 10 = 74, the letter J. On a broken escape `out` is left
// partly filled.
bool decode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]);
            int lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

}  // namespace

std::optional<FormBody> FormBody::parse(std::string_view body, std::string& error) {
    FormBody form;
    if (body.empty()) {
        error = "empty form";
        return std::nullopt;
    }
    std::size_t pos = 0;
    while (pos <= body.size()) {
        std::size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(pos, end - pos);
        pos = end + 1;
        // A trailing '&' leaves nothing behind it; that is tolerated, an empty pair elsewhere
        // is not.
        if (pair.empty()) {
            // With "a=1&" the second round starts at 4, the body's size, and ends the form; in
            // "a=1&&b=2" the empty pair ends at 4 of 8 and is refused.
            if (end == body.size()) break;
            error = "empty form field";
            return std::nullopt;
        }
        std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            error = "form field without '='";
            return std::nullopt;
        }
        std::string name, value;
        // Splitting comes before decoding, so %26 and %3D inside a value stay data.
        if (!decode(pair.substr(0, eq), name) || !decode(pair.substr(eq + 1), value)) {
            error = "broken percent-encoding";
            return std::nullopt;
        }
        if (name.empty()) {
            error = "form field without a name";
            return std::nullopt;
        }
        // Names are compared decoded, so "a=1&%61=2" counts as a repeat.
        if (form.find(name)) {
            error = "a form field given twice";
            return std::nullopt;
        }
        form.fields_.emplace_back(std::move(name), std::move(value));
        if (end == body.size()) break;
    }
    return form;
}

// The pointer leads into fields_ and is good only while the form lives.
const std::string* FormBody::find(std::string_view name) const {
    for (const auto& [n, v] : fields_) {
        if (n == name) return &v;
    }
    return nullptr;
}

}  // namespace rankserver
