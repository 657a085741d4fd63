// The rank service client: seven operations that post the player's data to the rank service
// or fetch rank lists, each one HTTP POST of form fields to the one service address
// (RankSettings: host, port 9080, path), answered with JSON.
//
// Every request carries the application tag (appTag, set by OrvendelInit; empty before) and
// the device identifier, fetched anew for each request from embeddingGame().getImei(): its
// text when the host gives one (an empty text is sent empty), the settings' fallback
// identifier only when the host gives no value at all. Every line goes through braskLog;
// every request also writes "net" trace events ("request" with the action and the fields in
// order, then "done" with status and body size, or "failed" with the error code).
//
// Results reach the caller through a callback:
//
//     callBackFunc(target, status, extras)
//
// `target` is whatever the caller passed, handed back unchanged, so one callback can serve
// several owners; `status` is "start", "error" or "success". An empty callback is allowed:
// the request is still made and logged, nothing is called.
//
//   operation         "start"               "error"                   "success", extras filled
//   braskSetName      never                 transport failure         any status-200 answer
//   braskSetWords     never                 transport failure         any status-200 answer
//   braskSetScores    never                 transport failure, or a   extras.rank = nowUserRank
//                                           200 without a whole       as a number, plus 1
//                                           nowUserRank
//   getSevenDayRank   inside the call,      transport failure, a      extras.rankText (see
//   getRank           before it returns     non-200 status, or a 200  rankText()), extras.dataList
//                                           without nowUserRank and   (the entries: userName,
//                                           a dataList array          userWords, index, value)
//   getUserRank       inside the call       as above, but only        extras.nowUserRank, the
//                                           nowUserRank is needed     value as received
//
// After the optional "start", exactly one of "error" and "success" follows for a request,
// except for the three posts answered with a status other than 200: they only log a line and
// never call back. braskSetAllData takes no callback and only logs. One try per request, no
// retries; a request that has not completed within the settings' time limit (15 s) fails
// like any transport failure.
//
// Requests run asynchronously: every operation returns once its request has started, and the
// callback runs later on the engine's thread (never inside the call, "start" aside), under
// the director's guard. Several requests may be in flight; each keeps its own target and
// callback. The target is held until the callback has run: a screen that may be discarded
// before the answer comes should pass a std::weak_ptr to itself (and lock() it in the
// callback) rather than a shared_ptr, which would keep it alive.
#pragma once

#include "orvendel/rank/RankAnswer.h"

#include <any>
#include <cstdint>
#include <functional>
#include <string>

namespace orvendel {

using RankCallback = std::function<void(const std::any& target, const std::string& status,
                                        const RankExtras& extras)>;

// Posts name, words and score at once (action "setAllData", signed). No callback: the answer
// is only logged.
void braskSetAllData(const std::string& name, const std::string& words, int64_t scores);
// Changes the player's name (action "changeName"); names are sent unchanged (UTF-8).
void braskSetName(const std::string& name, std::any target, RankCallback callBackFunc);
// Changes the player's words (action "changeWord").
void braskSetWords(const std::string& words, std::any target, RankCallback callBackFunc);
// Posts a score (action "scores", signed); "success" carries the player's rank.
void braskSetScores(int64_t scores, std::any target, RankCallback callBackFunc);
// The rank list of the last seven days, 10 entries (action "getSevenDaysRankJSON").
void getSevenDayRank(std::any target, RankCallback callBackFunc);
// The same two posts with the score given as its decimal text ("42", "-3"); it is sent as the
// number's decimal text. A text that is not a whole number is not sent: one log line, and
// braskSetScores reports "error" (later, like every answer, never inside the call).
void braskSetAllData(const std::string& name, const std::string& words, const std::string& scores);
void braskSetScores(const std::string& scores, std::any target, RankCallback callBackFunc);
// The overall rank list, 50 entries (action "getRankJSON").
void getRank(std::any target, RankCallback callBackFunc);
// The player's own rank (action "getUserRank").
void getUserRank(std::any target, RankCallback callBackFunc);

// The score signature: the MD5 digest, in hexadecimal (letter case from the settings), of
// the identifier, the settings' separator character and the score in decimal.
std::string getScoresSign(const std::string& imei, int64_t scores);

}  // namespace orvendel
