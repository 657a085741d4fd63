// The rule for a player's recent scores, shared by every store: which of them can still become
// the seven-day best. A score is dropped once it is seven days old, or as soon as a later score
// beats it (the later one outranks it for as long as the older one would have counted). Of
// equal scores only the first and the latest are kept: the first counts while it is in the
// window, the latest for as long as any of them would; the ones between would lead only for the
// stretch between those two, so a player who posts the same score again and again keeps two
// rows, not one per post. A player's recent scores are thus at most two per distinct value.
#pragma once

#include "server/Clock.h"
#include "server/Store.h"

#include <vector>

namespace rankserver {

class RecentScores {
public:
    // Whether `score` still counts for the seven-day board at `now`.
    static bool inWindow(const ScoreRecord& score, TimeMs now) {
        return now < score.at + SEVEN_DAYS_MS;
    }

    // Whether `kept` survives the posting of `posted`; `firstOfValue`: whether `kept` is the
    // earliest recent score of its value.
    static bool survives(const ScoreRecord& kept, bool firstOfValue, const ScoreRecord& posted) {
        if (!inWindow(kept, posted.at) || kept.value < posted.value) return false;
        return kept.value > posted.value || firstOfValue;
    }

    // `recent` with only the first and the latest of equal values, as the stores keep them
    // (a store written before that rule may hold more).
    static std::vector<ScoreRecord> withoutRepeats(const std::vector<ScoreRecord>& recent) {
        std::vector<ScoreRecord> kept;
        for (std::size_t i = 0; i < recent.size(); ++i) {
            bool first = i == 0 || recent[i - 1].value != recent[i].value;
            bool last = i + 1 == recent.size() || recent[i + 1].value != recent[i].value;
            if (first || last) kept.push_back(recent[i]);
        }
        return kept;
    }

    // The recent scores that still count at `now`.
    static std::vector<ScoreRecord> within(const std::vector<ScoreRecord>& recent, TimeMs now) {
        std::vector<ScoreRecord> kept;
        for (const ScoreRecord& s : recent) {
            if (inWindow(s, now)) kept.push_back(s);
        }
        return kept;
    }
};

}  // namespace rankserver
