// The signature a client puts on a score: the MD5 digest, as hexadecimal text in the shared
// letter case, of the identifier, the shared separator and the score's decimal text.
#pragma once

#include <string>
#include <string_view>

namespace rankserver {

class ScoreSign {
public:
    static std::string of(std::string_view imei, std::string_view scoreText);
    // Whether `sign` is the signature of the identifier and score (compared in full, in
    // constant time).
    static bool matches(std::string_view sign, std::string_view imei, std::string_view scoreText);
};

}  // namespace rankserver
