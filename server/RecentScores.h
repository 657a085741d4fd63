// The rule for a player's recent scores, shared by every store: which of them can still become
// the seven-day best. A score is dropped once it is seven days old, or as soon as a later score
// beats it (the later one outranks it for as long as the older one would have counted).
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

    // Whether `kept` survives the posting of `posted`.
    static bool survives(const ScoreRecord& kept, const ScoreRecord& posted) {
        return inWindow(kept, posted.at) && kept.value >= posted.value;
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
