/*
 * Splits a Redis address into host, port and database by cutting off the scheme, then the
 * database, then the port. Parts left out keep the struct's defaults, but a number that is given
 * must be readable to its last character.
 */
#include "server/RedisAddress.h"

#include <charconv>
#include <stdexcept>

namespace rankserver {

RedisAddress RedisAddress::parse(const std::string& uri) {
    RedisAddress a;
    std::string rest = uri.substr(uri.find("://") == std::string::npos ? 0 : uri.find("://") + 3);
    std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        std::string db = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
        if (!db.empty()) {
            auto [end, ec] = std::from_chars(db.data(), db.data() + db.size(), a.db);
            if (ec != std::errc() || end != db.data() + db.size() || a.db < 0)
                throw std::invalid_argument("bad Redis database in " + uri);
        }
    }
    // With cache:6380/2 after the scheme, rest is down to cache:6380 here. A colon with no port
    // after it is refused.
    std::size_t colon = rest.rfind(':');
    std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (colon != std::string::npos) {
        std::string port = rest.substr(colon + 1);
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), a.port);
        if (ec != std::errc() || end != port.data() + port.size() || a.port <= 0 || a.port > 65535)
            throw std::invalid_argument("bad Redis port in " + uri);
    }
    if (!host.empty()) a.host = host;
    return a;
}

}  // namespace rankserver
