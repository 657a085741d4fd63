// The rank service's protocol: the seven actions, chosen by the form field "action", each
// checked in full before anything is stored, answered with a JSON object. A refused request
// gets a 4xx answer and changes nothing. Independent of HTTP, of the store and of the index
// behind their interfaces.
#pragma once

#include "server/Clock.h"
#include "server/ListCache.h"
#include "server/RankIndex.h"
#include "server/ScoreSign.h"
#include "server/Store.h"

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

class RankService {
public:
    RankService(Store& store, RankIndex& index, const Clock& clock, ServiceLimits limits = {});

    // Fills the index from the store.
    void load();
    // Answers one request body of form fields.
    ServiceReply handle(std::string_view formBody);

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
    // Keeps the index in the order of the store's commits.
    std::mutex writeMutex_;
    ListCache listCache_;
};

}  // namespace rankserver
