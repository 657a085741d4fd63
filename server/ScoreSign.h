// The signature a client puts on a score: the MD5 digest, as hexadecimal text in the agreed
// letter case, of the identifier, the agreed separator and the score's decimal text. The
// separator and the case are settings on both sides (the client's --rank-sign-separator and
// --rank-sign-case, the server's --sign-separator and --sign-case), which must match.
#pragma once

#include "config/RankProtocol.h"

#include <string>
#include <string_view>

namespace rankserver {

struct SignRule {
    // Between the identifier and the score in the signed text.
    char separator = config::RANK_SIGN_SEPARATOR;
    // The hexadecimal letters of the digest.
    bool lowerCase = config::RANK_SIGN_LOWER_CASE;
};

class ScoreSign {
public:
    using Rule = SignRule;

    static std::string of(std::string_view imei, std::string_view scoreText, const Rule& rule = {});
    // Whether `sign` is the signature of the identifier and score (compared in full, in
    // constant time).
    static bool matches(std::string_view sign, std::string_view imei, std::string_view scoreText,
                        const Rule& rule = {});
};

}  // namespace rankserver
