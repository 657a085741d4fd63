// The rank service's protocol: the seven actions, chosen by the form field "action", each
// checked in full before anything is stored, answered with a JSON object. A refused request
// gets a 4xx answer and changes nothing. Independent of HTTP, of the store and of the index
// behind their interfaces.
#pragma once

#include "server/Clock.h"
#include "server/ListCache.h"
#include "server/Metrics.h"
#include "server/RankIndex.h"
#include "server/ScoreSign.h"
#include "server/Store.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace rankserver {

struct ServiceLimits {
    // The longest list answered, whatever "userNumbers" asks for.
    std::size_t maxListLength = 100;
    // The longest name, in characters.
    std::size_t maxNameChars = 8;
    // The longest words, in characters.
    std::size_t maxWordsChars = 64;
    // The longest application tag and identifier, in bytes.
    std::size_t maxKeyBytes = 64;
    // The highest score taken.
    std::int64_t maxScore = 2147483647;
    // How scores are signed: must match the clients' settings.
    SignRule sign;
    // What the cached lists may take in all, in bytes.
    std::size_t listCacheBytes = 64 << 20;
};

struct ServiceReply {
    int status = 200;
    // A JSON object.
    std::string body;
    // The action asked for, when one was readable (for the access log).
    std::string action;
};

enum class ServiceAction {
    setAllData,
    changeName,
    changeWord,
    scores,
    sevenDays,
    overall,
    userRank
};

// A request checked in full, ready to run.
struct ServiceRequest {
    ServiceAction action = ServiceAction::userRank;
    // The action's name as sent (for the access log).
    std::string actionName;
    std::string appTag;
    std::string imei;
    std::string name;
    std::string words;
    std::int64_t score = 0;
    // List entries asked for (already cut to the longest list answered).
    std::size_t count = 0;
};

class RankService {
public:
    // `metrics`, when given, counts list cache hits and backend failures.
    RankService(Store& store, RankIndex& index, const Clock& clock, ServiceLimits limits = {},
                Metrics* metrics = nullptr);

    // Fills the index from the store.
    void load();
    // Answers one request body of form fields (prepare, then run).
    ServiceReply handle(std::string_view formBody);

    // The request in `formBody`, or nothing with the refusal in `refused`. Cheap: touches
    // neither the store nor the index.
    std::optional<ServiceRequest> prepare(std::string_view formBody, ServiceReply& refused);
    // Runs a prepared request; safe from many threads at once. Writes of one player are
    // applied in the order their store commits return; writes of different players and every
    // read go on side by side.
    ServiceReply run(const ServiceRequest& request);
    // Whether `request` never waits on a backend (a read answered from memory), so that it may
    // run where it arrived instead of on a worker thread.
    bool runsAtOnce(const ServiceRequest& request) const;

    // A refusal: the status with {"error": message}.
    static ServiceReply refusal(int status, std::string_view message);

    const ServiceLimits& limits() const { return limits_; }
    const ListCache& listCache() const { return listCache_; }

private:
    ServiceReply listAnswer(Board board, const std::string& appTag, const std::string& imei,
                            std::size_t count);
    // The JSON array of a board's first `count` entries, reused while the board's version
    // stays.
    std::shared_ptr<const std::string> listJson(Board board, const std::string& appTag,
                                                std::size_t count, TimeMs now);

    Store& store_;
    RankIndex& index_;
    const Clock& clock_;
    ServiceLimits limits_;
    ListCache listCache_;
    // Keeps each player's index updates in the order of that player's store commits: a player
    // maps to one lock, held from the commit to the index update.
    std::mutex& playerLock(const std::string& appTag, const std::string& imei);
    std::array<std::mutex, 256> playerLocks_;
    Counter* cacheHits_ = nullptr;
    Counter* cacheMisses_ = nullptr;
    Counter* storeUnavailable_ = nullptr;
    Counter* storeFailed_ = nullptr;
    Counter* storeTimedOut_ = nullptr;
};

}  // namespace rankserver
