// Message digests for the game and the toolkit, which reach libcrypto only through here.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The MD5 digest of `bytes` as 32 lower-case hex digits; empty when the crypto library cannot
// compute it (the caller knows what the digest was for and says so).
std::string md5Hex(std::string_view bytes);

}  // namespace engine
