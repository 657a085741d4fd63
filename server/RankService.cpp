/*
 * Turns a client's form body into a JSON reply in two steps. First the body is checked without
 * touching the store or the index, giving either a typed request or a finished refusal; then the
 * request is run. Writes go to the store first, and the record it returns is handed to the index,
 * both under a lock chosen by player. Reads are answered from the index alone, so it must be
 * loaded from the store before they mean anything. Lists are kept as ready JSON and reused while
 * the index reports the same board version.
 */
#include "server/RankService.h"

#include "server/FormBody.h"
#include "server/JsonText.h"
#include "server/ScoreSign.h"
#include "server/Utf8Text.h"

#include <charconv>
#include <optional>

namespace rankserver {

namespace {

using Action = ServiceAction;

// Names match exactly, case included; anything else gives none, which prepare answers with 400.
std::optional<Action> actionNamed(std::string_view name) {
    if (name == "setAllData") return Action::setAllData;
    if (name == "changeName") return Action::changeName;
    if (name == "changeWord") return Action::changeWord;
    if (name == "scores") return Action::scores;
    if (name == "getSevenDaysRankJSON") return Action::sevenDays;
    if (name == "getRankJSON") return Action::overall;
    if (name == "getUserRank") return Action::userRank;
    return std::nullopt;
}

// A whole number in decimal digits without sign or leading zeros, at most `max`.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t max) {
    // The largest 64-bit signed number has 19 digits, so longer text cannot fit. Text of 19 digits
    // may still be too large, and from_chars reports that below.
    if (text.empty() || text.size() > 19) return std::nullopt;
    // Each number has one accepted spelling: "0" passes, "007" does not.
    if (text.size() > 1 && text[0] == '0') return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v > max) return std::nullopt;
    return v;
}

// "N名", or "0名" for a player without a place.
std::string rankText(const std::optional<std::uint64_t>& rank) {
    // Places count from 0 inside and from 1 in the text: rank 0 gives "1名" and rank 41 gives
    // "42名", which leaves 0 free to mean no place.
    return std::to_string(rank ? *rank + 1 : 0) + "名";
}

}  // namespace

RankService::RankService(Store& store, RankIndex& index, const Clock& clock, ServiceLimits limits,
                         Metrics* metrics)
    : store_(store),
      index_(index),
      clock_(clock),
      limits_(limits),
      listCache_(limits.listCacheBytes) {
    // Metrics are optional. Without them the counters are not set up, which is why each use tests
    // its pointer first.
    if (metrics) {
        cacheHits_ =
            &metrics->counter("rank_list_cache_hits_total", "Lists answered from the list cache.");
        cacheMisses_ =
            &metrics->counter("rank_list_cache_misses_total", "Lists built from the rank index.");
        const char* errors = "Requests the store could not serve, by kind.";
        storeUnavailable_ =
            &metrics->counter("rank_backend_errors_total", errors, {{"kind", "unavailable"}});
        // Shares its metric name with the counter above; the "kind" label tells the two apart.
        storeFailed_ = &metrics->counter("rank_backend_errors_total", errors, {{"kind", "failed"}});
        storeTimedOut_ = &metrics->counter("rank_backend_timeouts_total",
                                           "Store calls given up past their deadline.");
    }
}

// Picks one lock from a fixed set by hashing the player's two keys. The same player gets the same
// lock each time; different players may share one, which costs waiting but not correctness. A call
// must hold only one of these at a time, since a second player's lock could be the very same
// mutex.
std::mutex& RankService::playerLock(const std::string& appTag, const std::string& imei) {
    std::size_t h = std::hash<std::string_view>{}(appTag);
    // The first hash is shifted and added in so that the order of the keys counts. With a plain
    // XOR, every pair of equal strings would come to 0 and share one lock.
    h ^= std::hash<std::string_view>{}(imei) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return playerLocks_[h % playerLocks_.size()];
}

// Tells a caller whether run may be called directly on an event loop. Writes do not qualify
// because they wait for the store; the three reads do when the index needs no network or disk.
bool RankService::runsAtOnce(const ServiceRequest& request) const {
    bool read = request.action == Action::sevenDays || request.action == Action::overall ||
                request.action == Action::userRank;
    return read && index_.answersFromMemory();
}

// Reads here never fall back to the store, so a player the index has not loaded or been told of
// has no place in any answer.
void RankService::load() {
    index_.rebuild(store_, clock_.now());
}

// The message goes through JsonText because many messages hold quotes themselves, such as missing
// field "action".
ServiceReply RankService::refusal(int status, std::string_view message) {
    ServiceReply r;
    r.status = status;
    r.body = "{\"error\":";
    JsonText::appendString(r.body, message);
    r.body += "}";
    return r;
}

// Does both steps in one call, for a caller that does not need to choose where run executes.
ServiceReply RankService::handle(std::string_view formBody) {
    ServiceReply refused;
    std::optional<ServiceRequest> request = prepare(formBody, refused);
    if (!request) return refused;
    return run(*request);
}

// Checks everything that can be checked from the form and the limits alone. On none, `refused`
// holds the reply to send; on success it is left untouched.
std::optional<ServiceRequest> RankService::prepare(std::string_view formBody,
                                                   ServiceReply& refused) {
    std::string parseError;
    std::optional<FormBody> form = FormBody::parse(formBody, parseError);
    if (!form) {
        refused = refusal(400, parseError);
        return std::nullopt;
    }

    const std::string* actionText = form->find("action");
    if (!actionText) {
        refused = refusal(400, "missing field \"action\"");
        return std::nullopt;
    }
    std::optional<Action> action = actionNamed(*actionText);
    if (!action) {
        refused = refusal(400, "unknown action");
        return std::nullopt;
    }

    // Every refusal below names the action for the access log.
    auto withAction = [&](ServiceReply r) -> std::optional<ServiceRequest> {
        r.action = *actionText;
        refused = std::move(r);
        return std::nullopt;
    };
    auto need = [&](const char* name) { return form->find(name); };

    const std::string* appTag = need("appTag");
    const std::string* imei = need("imei");
    if (!appTag) return withAction(refusal(400, "missing field \"appTag\""));
    if (!imei) return withAction(refusal(400, "missing field \"imei\""));
    // Both keys must be valid UTF-8, within the byte limit and free of control and bidirectional
    // characters. The pointers are compared rather than the texts, so the right field is named
    // even when both hold the same value.
    for (const std::string* key : {appTag, imei}) {
        if (key->size() > limits_.maxKeyBytes || !Utf8Text::characters(*key) ||
            Utf8Text::hasControlOrBidi(*key)) {
            return withAction(refusal(400, key == appTag ? "bad \"appTag\"" : "bad \"imei\""));
        }
    }

    // "userNumbers": needed by the two lists, checked wherever it is sent.
    std::size_t count = 0;
    const std::string* userNumbers = need("userNumbers");
    if ((*action == Action::sevenDays || *action == Action::overall) && !userNumbers) {
        return withAction(refusal(400, "missing field \"userNumbers\""));
    }
    if (userNumbers) {
        std::optional<std::int64_t> n = wholeNumber(*userNumbers, INT64_MAX);
        if (!n) return withAction(refusal(400, "\"userNumbers\" is not a whole number"));
        // A long list is shortened, not refused: with a limit of 100, "5000" becomes 100. The
        // minimum is taken in 64 bits, before the cast to size_t.
        count = static_cast<std::size_t>(
            std::min<std::int64_t>(*n, static_cast<std::int64_t>(limits_.maxListLength)));
    }

    // These decide which fields are looked at. A field the action does not take is neither checked
    // nor passed on, so a "name" sent with "scores" has no effect.
    const bool takesName = *action == Action::setAllData || *action == Action::changeName;
    const bool takesWords = *action == Action::setAllData || *action == Action::changeWord;
    const bool takesScore = *action == Action::setAllData || *action == Action::scores;

    const std::string* name = nullptr;
    if (takesName) {
        name = need("name");
        if (!name) return withAction(refusal(400, "missing field \"name\""));
    }
    const std::string* words = nullptr;
    if (takesWords) {
        words = need("word");
        if (!words) return withAction(refusal(400, "missing field \"word\""));
    }
    std::int64_t score = 0;
    if (takesScore) {
        const std::string* scoreText = need("scores");
        const std::string* sign = need("sign");
        if (!scoreText) return withAction(refusal(400, "missing field \"scores\""));
        if (!sign) return withAction(refusal(400, "missing field \"sign\""));
        std::optional<std::int64_t> v = wholeNumber(*scoreText, limits_.maxScore);
        if (!v) {
            return withAction(refusal(400, "\"scores\" is not a whole number from 0 to " +
                                               std::to_string(limits_.maxScore)));
        }
        // The sign is checked over the score's text as it was sent, not over the parsed number. A
        // malformed score is therefore answered 400 before the sign can give 403.
        if (!ScoreSign::matches(*sign, *imei, *scoreText, limits_.sign)) {
            return withAction(refusal(403, "wrong \"sign\""));
        }
        score = *v;
    }
    if (name) {
        // The limit counts characters, not bytes, so a name in a multi-byte script may be as long
        // as one in ASCII.
        std::optional<std::size_t> n = Utf8Text::characters(*name);
        if (!n) return withAction(refusal(400, "\"name\" is not UTF-8"));
        if (*n == 0) return withAction(refusal(400, "\"name\" is empty"));
        if (*n > limits_.maxNameChars) {
            return withAction(refusal(
                400,
                "\"name\" is longer than " + std::to_string(limits_.maxNameChars) + " characters"));
        }
        if (Utf8Text::hasControlOrBidi(*name)) {
            return withAction(refusal(400, "\"name\" holds a control or bidirectional character"));
        }
    }
    // Unlike a name, the words may be empty.
    if (words) {
        std::optional<std::size_t> n = Utf8Text::characters(*words);
        if (!n) return withAction(refusal(400, "\"word\" is not UTF-8"));
        if (*n > limits_.maxWordsChars) {
            return withAction(refusal(400, "\"word\" is longer than " +
                                               std::to_string(limits_.maxWordsChars) +
                                               " characters"));
        }
    }

    // The request holds its own copies, because the parsed form ends with this call and run may
    // come later or on another thread.
    ServiceRequest request;
    request.action = *action;
    request.actionName = *actionText;
    request.appTag = *appTag;
    request.imei = *imei;
    if (name) request.name = *name;
    if (words) request.words = *words;
    request.score = score;
    request.count = count;
    return request;
}

// Expects a request that prepare has accepted and checks none of its fields again. Store errors
// become 503 or 500 replies here instead of reaching the caller.
ServiceReply RankService::run(const ServiceRequest& request) {
    const std::string* appTag = &request.appTag;
    const std::string* imei = &request.imei;
    const std::string* name = &request.name;
    const std::string* words = &request.words;
    const std::int64_t score = request.score;
    const std::size_t count = request.count;
    auto withAction = [&](ServiceReply r) {
        r.action = request.actionName;
        return r;
    };
    try {
        switch (request.action) {
            case Action::sevenDays:
                return withAction(listAnswer(Board::sevenDay, *appTag, *imei, count));
            case Action::overall:
                return withAction(listAnswer(Board::overall, *appTag, *imei, count));
            case Action::userRank: {
                // Comes before the lookup so that a shared index can first take in changes other
                // servers have acknowledged.
                index_.beforeRead(clock_.now());
                Standing s = index_.standing(Board::overall, *appTag, *imei, clock_.now());
                ServiceReply r;
                r.body = "{\"nowUserRank\":";
                JsonText::appendString(r.body, rankText(s.rank));
                r.body += "}";
                return withAction(r);
            }
            case Action::scores: {
                // Held over both the store write and the index update. Otherwise two writes of one
                // player could commit in one order and reach the index in the other, leaving the
                // older state there.
                std::lock_guard lock(playerLock(*appTag, *imei));
                TimeMs now = clock_.now();
                // The store call is evaluated first, so if it throws, the index is not touched.
                index_.update(store_.postScore(*appTag, *imei, score, now));
                Standing s = index_.standing(Board::overall, *appTag, *imei, now);
                ServiceReply r;
                r.body = "{\"nowUserRank\":";
                // A bare number counted from 0, unlike the text that userRank gives: the leader
                // gets 0 here and "1名" there.
                JsonText::appendNumber(r.body, static_cast<std::int64_t>(s.rank.value_or(0)));
                r.body += "}";
                return withAction(r);
            }
            case Action::setAllData:
            case Action::changeName:
            case Action::changeWord: {
                // The same lock as for scores, since these writes change the same player's record.
                std::lock_guard lock(playerLock(*appTag, *imei));
                if (request.action == Action::setAllData) {
                    index_.update(
                        store_.setAll(*appTag, *imei, *name, *words, score, clock_.now()));
                } else if (request.action == Action::changeName) {
                    index_.update(store_.setName(*appTag, *imei, *name));
                } else {
                    index_.update(store_.setWords(*appTag, *imei, *words));
                }
                ServiceReply r;
                r.body = "{\"result\":\"success\"}";
                return withAction(r);
            }
        }
    } catch (const StoreUnavailable& e) {
        // Nothing was committed: the client may try again once the database is back.
        if (storeUnavailable_) storeUnavailable_->add();
        // A timeout is a kind of StoreUnavailable, so it is counted in both metrics.
        if (storeTimedOut_ && dynamic_cast<const StoreTimeout*>(&e)) storeTimedOut_->add();
        return withAction(refusal(503, "the store is unavailable"));
    } catch (const StoreError&) {
        if (storeFailed_) storeFailed_->add();
        return withAction(refusal(500, "the store failed"));
    }
    // Reached only by an action value outside the cases, since each of them returns.
    return withAction(refusal(400, "unknown action"));
}

std::shared_ptr<const std::string> RankService::listJson(Board board, const std::string& appTag,
                                                         std::size_t count, TimeMs now) {
    // The version is read before the boards, so a list is never kept under a newer version
    // than the boards it was built from.
    std::optional<std::uint64_t> version = index_.version(board, appTag, now);
    if (version) {
        // The count is part of the key: a list of 10 and a list of 50 are kept separately. A list
        // is reused only at exactly the version just read.
        if (ListCache::Json kept = listCache_.find(board, appTag, count, *version)) {
            if (cacheHits_) cacheHits_->add();
            return kept;
        }
    }
    // Also counts lists built because the index gives no version, which are never cached.
    if (cacheMisses_) cacheMisses_->add();
    std::vector<RankedEntry> entries = index_.top(board, appTag, count, now);
    auto json = std::make_shared<std::string>();
    std::string& b = *json;
    // A guess of 64 bytes an entry to save reallocations; longer entries simply make the string
    // grow.
    b.reserve(2 + entries.size() * 64);
    b.push_back('[');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RankedEntry& e = entries[i];
        if (i) b.push_back(',');
        b += "{\"index\":";
        JsonText::appendNumber(b, static_cast<std::int64_t>(i + 1));
        // A player without a name gets no "userName" at all, while "userWords" is always written,
        // empty when unset.
        if (e.name) {
            b += ",\"userName\":";
            JsonText::appendString(b, *e.name);
        }
        b += ",\"userWords\":";
        JsonText::appendString(b, e.words.value_or(""));
        b += ",\"value\":";
        JsonText::appendNumber(b, e.value);
        b.push_back('}');
    }
    b.push_back(']');
    // Tags come from clients: the cache's byte bound holds whatever they send.
    if (version) listCache_.put(board, appTag, count, *version, json);
    // The cache may now hold the same string, so it must not be changed from here on. Shared
    // ownership keeps it valid for this caller even if the cache drops it.
    return json;
}

ServiceReply RankService::listAnswer(Board board, const std::string& appTag,
                                     const std::string& imei, std::size_t count) {
    // One time serves both the list and the player's own place, so both use the same seven-day
    // window.
    TimeMs now = clock_.now();
    // Must come before listJson, which reads the board's version first: changes taken in later
    // could leave an outdated list looking current.
    index_.beforeRead(now);
    std::shared_ptr<const std::string> list = listJson(board, appTag, count, now);
    // Looked up apart from the list because the player may rank below its end or have no place.
    Standing s = index_.standing(board, appTag, imei, now);
    ServiceReply r;
    std::string& b = r.body;
    b.reserve(list->size() + 96);
    b = "{\"dataList\":";
    b += *list;
    b += ",\"nowUserRank\":";
    JsonText::appendString(b, rankText(s.rank));
    if (s.name) {
        b += ",\"nowUserName\":";
        JsonText::appendString(b, *s.name);
    }
    b += ",\"nowUserWords\":";
    JsonText::appendString(b, s.words.value_or(""));
    b.push_back('}');
    return r;
}

}  // namespace rankserver
