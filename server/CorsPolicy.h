// Which web pages may call the service from a browser: a list of origins ("http://host:port",
// exactly as a browser sends it in its Origin header), none by default. A request without an
// Origin header (every native client) is not a browser's and is not affected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rankserver {

class CorsPolicy {
public:
    CorsPolicy() = default;
    explicit CorsPolicy(std::vector<std::string> allowedOrigins);

    enum class Verdict {
        notCrossOrigin,  // no Origin header: answered as always
        allowed,         // answered, with Access-Control-Allow-Origin naming it
        refused,         // a page of another origin: refused before anything is done
    };
    // `origin`: the request's Origin header, or null when it has none.
    Verdict judge(const std::string* origin) const;

    // Whether `text` is an origin as a browser writes it: http or https, a host, an optional
    // port, nothing more (no path, no trailing slash).
    static bool isOrigin(std::string_view text);

private:
    std::vector<std::string> allowed_;
};

}  // namespace rankserver
