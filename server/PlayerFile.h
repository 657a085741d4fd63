// The players' file of `rank-server import` and `export`: one player a line, UTF-8, six fields
// separated by tabs:
//
//   TAG  IMEI  NAME  WORDS  BEST  RECENT
//
// Inside a field a backslash escapes: \\ a backslash, \t a tab, \n a line feed, \r a carriage
// return, \# a '#'; a field that is exactly \N is absent (a player without a name, words or a
// best score). BEST is VALUE@MS: the score and when it was posted, in milliseconds since the
// Unix epoch. RECENT is the player's scores that still count for the seven-day board, oldest
// first, as VALUE@MS separated by single spaces (empty for none); their values never rise from
// one to the next, at most two share a value, and none beats BEST. Blank lines and lines
// beginning with '#' are skipped (a tag beginning with '#' is written \#). Everything is
// checked as the service checks what players send; a line that fails is refused with its
// reason.
#pragma once

#include "server/RankService.h"
#include "server/Store.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rankserver {

class PlayerFile {
public:
    // The longest line read, in bytes.
    static constexpr std::size_t MAX_LINE_BYTES = 64 * 1024;
    // The latest posting time taken (ms since the epoch: the year 2255).
    static constexpr TimeMs MAX_TIME_MS = 9'000'000'000'000;

    // A line that is not a player; what() says why.
    class BadLine : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The line of `player` (without its line feed).
    static std::string line(const PlayerRecord& player);
    // The player of `text` (without its line feed), its sequence numbers and revision left 0;
    // nothing for a blank or comment line. Throws BadLine.
    static std::optional<PlayerRecord> parse(std::string_view text, const ServiceLimits& limits);

    // The comment line that opens an exported file.
    static const char* header();
};

}  // namespace rankserver
