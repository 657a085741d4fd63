/*
 * Builds the expected signature of a score with OpenSSL's MD5 and compares a received one against
 * it; of() makes the digest text and matches() calls it with the same rule.
 */
#include "server/ScoreSign.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace rankserver {

std::string ScoreSign::of(std::string_view imei, std::string_view scoreText, const Rule& rule) {
    std::string text;
    text.reserve(imei.size() + 1 + scoreText.size());
    text.append(imei);
    text.push_back(rule.separator);
    text.append(scoreText);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
    const char* hex = rule.lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: the byte 0x3F becomes "3f" or "3F".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

bool ScoreSign::matches(std::string_view sign, std::string_view imei, std::string_view scoreText,
                        const Rule& rule) {
    std::string expected = of(imei, scoreText, rule);
    if (sign.size() != expected.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < sign.size(); ++i) {
        // Gathering differences with OR avoids an early exit at the first wrong character. Letters
        // in the other case count as different.
        diff |= static_cast<unsigned char>(sign[i] ^ expected[i]);
    }
    return diff == 0;
}

}  // namespace rankserver
