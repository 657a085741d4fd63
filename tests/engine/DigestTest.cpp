// The engine's MD5 digest against published values.
#include "engine/net/Digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DigestCase {
    std::string bytes;
    const char* md5;
};

TEST(DigestTest, MatchesKnownDigestsInLowerCaseHex) {
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        // Longer than one 64-byte block.
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // UTF-8 bytes are digested as they are.
        {"小明", "4cf350692a4a3bb54d13daacfe8c683b"},
        // A zero byte is part of the input, not its end.
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::md5Hex(c.bytes), c.md5) << "input: " << c.bytes;
    }
}

}  // namespace
