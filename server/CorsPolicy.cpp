/*
 * Decides whether a request's origin is on a fixed list, and separately checks whether a text has
 * the form of an origin at all; judge() does not run that form check itself.
 */
#include "server/CorsPolicy.h"

#include <algorithm>
#include <cctype>

namespace rankserver {

CorsPolicy::CorsPolicy(std::vector<std::string> allowedOrigins)
    : allowed_(std::move(allowedOrigins)) {}

CorsPolicy::Verdict CorsPolicy::judge(const std::string* origin) const {
    if (!origin) return Verdict::notCrossOrigin;
    // Origins compare exactly: the browser writes them in one canonical form.
    return std::find(allowed_.begin(), allowed_.end(), *origin) != allowed_.end()
               ? Verdict::allowed
               : Verdict::refused;
}

bool CorsPolicy::isOrigin(std::string_view text) {
    std::string_view rest;
    if (text.starts_with("http://")) {
        rest = text.substr(7);
    } else if (text.starts_with("https://")) {
        rest = text.substr(8);
    } else {
        return false;
    }
    // The last colon starts a port unless it lies inside an IPv6 bracket: "[::1]" has its last
    // colon before the "]" and so no port, while "[::1]:8080" splits into "[::1]" and "8080".
    const size_t colon = rest.rfind(':');
    const bool bracketed = rest.starts_with('[');
    std::string_view host = rest;
    std::string_view port;
    if (colon != std::string_view::npos && (!bracketed || rest.find(']') < colon)) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
    }
    if (host.empty()) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '[' ||
               c == ']' || c == ':';
    });
}

}  // namespace rankserver
