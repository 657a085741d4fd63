// Where a Redis server is, read from redis://HOST[:PORT][/DB] (the scheme may carry a prefix
// such as stream+redis://). Shared by every part of the server that talks to Redis.
#pragma once

#include <string>

namespace rankserver {

struct RedisAddress {
    std::string host = "127.0.0.1";
    int port = 6379;
    int db = 0;

    // Throws std::invalid_argument naming the bad part (port or database) of `uri`.
    static RedisAddress parse(const std::string& uri);
};

}  // namespace rankserver
