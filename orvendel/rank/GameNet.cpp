#include "orvendel/rank/GameNet.h"

#include "engine/action/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Trace.h"
#include "engine/net/Digest.h"
#include "engine/net/HttpClient.h"
#include "orvendel/EmbeddingGame.h"
#include "orvendel/init.h"
#include "orvendel/rank/RankSettings.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <optional>
#include <utility>

namespace orvendel {

namespace {

using engine::FormFields;
using engine::HttpResult;
using Handler = std::function<void(const HttpResult&)>;

// The list length asked for: the overall list is long, everything else asks for ten.
const char* const kLongList = "50";
const char* const kShortList = "10";
// How much of an answer's body a log line shows: enough to read a normal answer, never
// megabytes on the console.
constexpr size_t kBodyShown = 1024;

std::string shownBody(const std::string& body) {
    return engine::printableText(body, kBodyShown);
}

// The identifier of this request: the host's text, even an empty one; the fallback only
// when the host gives nothing.
std::string identifier() {
    std::optional<std::string> imei = embeddingGame().getImei();
    return imei ? *imei : rankSettings().fallbackImei;
}

std::string failureLine(const HttpResult& r) {
    return "GameNet request failed  " + std::to_string(r.errorCode);
}

void call(const RankCallback& callBackFunc, const std::any& target, const char* status,
          const RankExtras& extras = {}) {
    // Calling an empty std::function throws, so the handlers rely on this test and can report
    // without checking for a callback themselves.
    if (callBackFunc) callBackFunc(target, status, extras);
}

void traceNet(const engine::Trace::Fields& fields) {
    if (engine::Trace::enabled()) engine::Trace::event("net", fields);
}

// Makes one request and traces it; `handler` receives its one completion.
void send(const std::string& action, FormFields fields, Handler handler) {
    const RankSettings& settings = rankSettings();
    // The copy for the trace is made now because fields is moved into the post below, while the
    // trace line is written after it.
    engine::Trace::Fields traced = engine::Trace::Fields::array();
    for (const auto& f : fields) traced.push_back({f.name, f.value});
    // The id is known only once the request is made; the completion comes later.
    auto id = std::make_shared<engine::HttpClient::RequestId>(0);
    *id = engine::HttpClient::get().post(
        {settings.url(), std::move(fields), settings.timeoutSeconds},
        [id, handler = std::move(handler)](const HttpResult& r) {
            // Completed means that an answer arrived, whatever its status: a 404 is traced as
            // "done" with status 404, and only a transport failure is traced as "failed". The
            // trace comes before the handler, so it precedes anything the caller's callback
            // starts.
            if (r.completed) {
                traceNet(
                    {{"op", "done"}, {"id", *id}, {"status", r.status}, {"bytes", r.body.size()}});
            } else {
                traceNet({{"op", "failed"}, {"id", *id}, {"code", r.errorCode}});
            }
            handler(r);
        });
    traceNet({{"op", "request"}, {"id", *id}, {"action", action}, {"fields", traced}});
}

// The name and word posts: "success" for any status-200 answer.
Handler plainPost(std::any target, RankCallback callBackFunc) {
    return [target = std::move(target), cb = std::move(callBackFunc)](const HttpResult& r) {
        if (!r.completed) {
            braskLog(failureLine(r));
            call(cb, target, "error");
            return;
        }
        if (r.status != 200) {
            braskLog(std::to_string(r.status));
            return;
        }
        braskLog(shownBody(r.body));
        call(cb, target, "success");
    };
}

Handler listRequest(std::string action, RankAnswerKind kind, size_t asked, std::any target,
                    RankCallback callBackFunc) {
    return [action = std::move(action), kind, asked, target = std::move(target),
            cb = std::move(callBackFunc)](const HttpResult& r) {
        if (!r.completed) {
            braskLog(failureLine(r));
            call(cb, target, "error");
            return;
        }
        if (r.status != 200) {
            braskLog("GameNet " + std::to_string(r.status));
            call(cb, target, "error");
            return;
        }
        braskLog("response" + shownBody(r.body));
        RankAnswer answer = parseRankAnswer(r.body, kind, asked);
        if (!answer.ok) {
            braskLog("GameNet bad answer to " + action + ": " + answer.error);
            call(cb, target, "error");
            return;
        }
        // No more entries than were asked for: a list of a million rows would hold the game.
        if (answer.listEntries > asked) {
            braskLog("GameNet " + action + " answered " + std::to_string(answer.listEntries) +
                     " entries for " + std::to_string(asked) + " asked: the last " +
                     std::to_string(answer.listEntries - asked) + " are ignored");
        }
        call(cb, target, "success", answer.extras);
    };
}

void list(const char* action, const char* userNumbers, RankAnswerKind kind, std::any target,
          RankCallback callBackFunc) {
    call(callBackFunc, target, "start");
    std::string imei = identifier();
    const size_t asked = std::stoul(userNumbers);
    send(action,
         {{"userNumbers", userNumbers}, {"appTag", appTag}, {"imei", imei}, {"action", action}},
         listRequest(action, kind, asked, std::move(target), std::move(callBackFunc)));
}

// A score given as text: a whole decimal number that fits, or nothing.
std::optional<int64_t> scoreOf(const std::string& text) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // All three tests are needed for a whole match: "42" and "-3" pass, "12a" and "4.5" stop
    // before the end, and a number beyond int64_t sets ec. A leading space or plus sign also
    // fails, as from_chars accepts neither.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// "error" for a request that was never made, still delivered after the call has returned.
void errorLater(std::any target, RankCallback callBackFunc) {
    // Without a callback there is nobody to tell, so no timer is scheduled.
    if (!callBackFunc) return;
    engine::Director& d = engine::Director::get();
    auto timer = std::make_shared<engine::FunctionTimer>(
        [target = std::move(target), cb = std::move(callBackFunc)](engine::Micros) {
            // This error does not come through the HTTP client, so the guard is entered here to
            // give the callback the same surroundings as a real answer.
            engine::Director::get().guard([&] { call(cb, target, "error"); });
        });
    d.clock().schedule(timer, d.now());
}

}  // namespace

std::string getScoresSign(const std::string& imei, int64_t scores) {
    const RankSettings& settings = rankSettings();
    // The parts are joined without padding: with "#" as separator, identifier "abc" and score 42
    // are hashed as "abc#42". The score field must be sent in this same decimal form to match the
    // signature.
    std::string hex = engine::md5Hex(imei + settings.signSeparator + std::to_string(scores));
    if (!settings.signLowerCase) {
        // Digits pass through unchanged. The cast to unsigned char is needed because toupper is
        // undefined for negative values other than EOF.
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return hex;
}

void braskSetAllData(const std::string& name, const std::string& words, int64_t scores) {
    std::string imei = identifier();
    std::string score = std::to_string(scores);
    send("setAllData",
         {{"userNumbers", kShortList},
          {"appTag", appTag},
          {"imei", imei},
          {"action", "setAllData"},
          {"name", name},
          {"word", words},
          {"scores", score},
          {"sign", getScoresSign(imei, scores)}},
         [](const HttpResult& r) {
             if (!r.completed) {
                 braskLog(failureLine(r));
                 return;
             }
             if (r.status != 200) braskLog("code" + std::to_string(r.status));
             braskLog(shownBody(r.body));
         });
}

void braskSetName(const std::string& name, std::any target, RankCallback callBackFunc) {
    std::string imei = identifier();
    send("changeName",
         {{"userNumbers", kShortList},
          {"appTag", appTag},
          {"imei", imei},
          {"action", "changeName"},
          {"name", name}},
         plainPost(std::move(target), std::move(callBackFunc)));
}

void braskSetWords(const std::string& words, std::any target, RankCallback callBackFunc) {
    std::string imei = identifier();
    // Unlike the other posts, this form has no userNumbers field.
    send("changeWord",
         {{"appTag", appTag}, {"imei", imei}, {"word", words}, {"action", "changeWord"}},
         plainPost(std::move(target), std::move(callBackFunc)));
}

void braskSetScores(int64_t scores, std::any target, RankCallback callBackFunc) {
    std::string imei = identifier();
    send("scores",
         {{"userNumbers", kShortList},
          {"appTag", appTag},
          {"imei", imei},
          {"action", "scores"},
          {"scores", std::to_string(scores)},
          {"sign", getScoresSign(imei, scores)}},
         [target = std::move(target), cb = std::move(callBackFunc)](const HttpResult& r) {
             if (!r.completed) {
                 braskLog(failureLine(r));
                 call(cb, target, "error");
                 return;
             }
             if (r.status != 200) {
                 braskLog(" setScores(scores)" + std::to_string(r.status));
                 return;
             }
             braskLog(shownBody(r.body));
             RankAnswer answer = parseRankAnswer(r.body, RankAnswerKind::Scores);
             if (!answer.ok) {
                 braskLog("GameNet bad answer to scores: " + answer.error);
                 call(cb, target, "error");
                 return;
             }
             call(cb, target, "success", answer.extras);
         });
}

void getSevenDayRank(std::any target, RankCallback callBackFunc) {
    list("getSevenDaysRankJSON", kShortList, RankAnswerKind::List, std::move(target),
         std::move(callBackFunc));
}

void getRank(std::any target, RankCallback callBackFunc) {
    list("getRankJSON", kLongList, RankAnswerKind::List, std::move(target),
         std::move(callBackFunc));
}

void getUserRank(std::any target, RankCallback callBackFunc) {
    // The UserRank kind makes the parser accept an answer without dataList, which the two list
    // operations require.
    list("getUserRank", kShortList, RankAnswerKind::UserRank, std::move(target),
         std::move(callBackFunc));
}

void braskSetAllData(const std::string& name, const std::string& words, const std::string& scores) {
    auto n = scoreOf(scores);
    if (!n) {
        braskLog("GameNet setAllData not sent: the score \"" + engine::printableText(scores, 60) +
                 "\" is not a whole number");
        return;
    }
    braskSetAllData(name, words, *n);
}

void braskSetScores(const std::string& scores, std::any target, RankCallback callBackFunc) {
    auto n = scoreOf(scores);
    if (!n) {
        braskLog("GameNet scores not sent: the score \"" + engine::printableText(scores, 60) +
                 "\" is not a whole number");
        errorLater(std::move(target), std::move(callBackFunc));
        return;
    }
    braskSetScores(*n, std::move(target), std::move(callBackFunc));
}

}  // namespace orvendel
