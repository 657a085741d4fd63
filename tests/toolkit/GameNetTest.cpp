/*
 * Runs the rank client against loopback servers with scripted answers and checks the form fields
 * sent, the statuses the callbacks hear, and the console lines and trace events left behind. Most
 * tests follow one path: start a server, point the client at it with useServer(), make the calls,
 * settle(), then compare. Refused connections are tested by pointing the client at a closed port
 * instead. heard and console.lines go on growing within a test, so tests with several cases clear
 * them in between.
 */
#include "RankClientFixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

using namespace orvendel;
using testsupport::ClosedPort;
using testsupport::decodeForm;
using testsupport::LoopbackHttpServer;
using testsupport::ReceivedRequest;
using testsupport::Reply;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// The identifier expected in requests as long as a test leaves game->imei alone; the expected
// signatures are computed from it too.
const std::string kImei = "358240051111110";
const std::string kTag = "com.example.runner";

class GameNetTest : public testsupport::RankClientTest {};

// What a list answer of our rank service looks like.
const char* const kListAnswer =
    R"({"nowUserRank":"3名","nowUserName":"me","nowUserWords":"hi","dataList":[)"
    R"({"userName":"小明","userWords":"加油","index":1,"value":42},)"
    R"({"userWords":"","index":2,"value":7}]})";

// The order of the cases matters: the trace is compared with them by index, while the server's
// requests are searched by action. The forms are not uniform: getRank asks for 50 entries and the
// others that send userNumbers for 10, and changeWord sends no userNumbers and puts its word
// before the action.
TEST_F(GameNetTest, EveryOperationSendsItsFieldsInOrderToTheOneAddress) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply{200, kListAnswer}; });
    useServer(server.port());
    struct Case {
        std::function<void()> call;
        Fields fields;
    } cases[] = {
        {[] { braskSetAllData("Ann", "hello there", 123); },
         {{"userNumbers", "10"},
          {"appTag", kTag},
          {"imei", kImei},
          {"action", "setAllData"},
          {"name", "Ann"},
          {"word", "hello there"},
          {"scores", "123"},
          {"sign", getScoresSign(kImei, 123)}}},
        {[] { braskSetName("Ann", {}, nullptr); },
         {{"userNumbers", "10"},
          {"appTag", kTag},
          {"imei", kImei},
          {"action", "changeName"},
          {"name", "Ann"}}},
        {[] { braskSetWords("be quick", {}, nullptr); },
         {{"appTag", kTag}, {"imei", kImei}, {"word", "be quick"}, {"action", "changeWord"}}},
        {[] { braskSetScores(-5, {}, nullptr); },
         {{"userNumbers", "10"},
          {"appTag", kTag},
          {"imei", kImei},
          {"action", "scores"},
          {"scores", "-5"},
          {"sign", getScoresSign(kImei, -5)}}},
        {[] { getSevenDayRank({}, nullptr); },
         {{"userNumbers", "10"},
          {"appTag", kTag},
          {"imei", kImei},
          {"action", "getSevenDaysRankJSON"}}},
        {[] { getRank({}, nullptr); },
         {{"userNumbers", "50"}, {"appTag", kTag}, {"imei", kImei}, {"action", "getRankJSON"}}},
        {[] { getUserRank({}, nullptr); },
         {{"userNumbers", "10"}, {"appTag", kTag}, {"imei", kImei}, {"action", "getUserRank"}}},
    };
    for (const auto& c : cases) c.call();
    settle();
    auto got = server.requests();
    ASSERT_EQ(got.size(), std::size(cases));
    auto requests = trace.of("net");
    // The trace also holds the outcome of each request. With those events dropped, requests[i]
    // belongs to cases[i].
    std::erase_if(requests, [](const auto& e) { return e["op"] != "request"; });
    ASSERT_EQ(requests.size(), std::size(cases));
    auto actionOf = [](const Fields& fields) {
        for (const auto& [name, value] : fields) {
            if (name == "action") return value;
        }
        return std::string();
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string action = actionOf(cases[i].fields);
        SCOPED_TRACE(action);
        // Requests travel side by side, so the server may see them in any order.
        auto it = std::find_if(got.begin(), got.end(), [&](const auto& r) {
            return actionOf(decodeForm(r.body)) == action;
        });
        // This has to be an ASSERT: the lines below dereference the iterator, which must not be
        // the end.
        ASSERT_NE(it, got.end());
        EXPECT_EQ(it->method, "POST");
        EXPECT_EQ(it->target, "/rankManager/phone/GetRankAction2.action");
        // Comparing the whole list of pairs also catches a wrong order, a repeated field or an
        // extra one.
        EXPECT_EQ(decodeForm(it->body), cases[i].fields);
        // The trace holds the same fields, in the same order, under the request's action.
        Fields traced;
        // A traced field is a two-element array of name and value. An object would lose the order
        // being checked, since nlohmann::json sorts its keys by default.
        for (const auto& pair : requests[i]["fields"]) traced.emplace_back(pair[0], pair[1]);
        EXPECT_EQ(traced, cases[i].fields);
    }
    // Index 3 is the braskSetScores case and index 2 the braskSetWords case, so these two checks
    // depend on the table's order.
    EXPECT_EQ(requests[3]["action"], "scores");
    EXPECT_EQ(requests[2]["action"], "changeWord");
    // The identifier is asked for anew by every request.
    EXPECT_EQ(game->asked, 7);
}

TEST_F(GameNetTest, AChineseNameIsPercentEncodedByteForByte) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply{200, "ok"}; });
    useServer(server.port());
    braskSetName("小明 & 朋友", {}, nullptr);
    settle();
    const std::string body = server.requests().at(0).body;
    // The ampersand must travel as %26, or it would end the name and begin another field. The
    // space is expected as %20, not as a plus sign.
    EXPECT_NE(body.find("&name=%E5%B0%8F%E6%98%8E%20%26%20%E6%9C%8B%E5%8F%8B"), std::string::npos)
        << body;
    EXPECT_EQ(decodeForm(body).back().second, "小明 & 朋友");
}

// Only a missing identifier (nullopt) is replaced by the fallback. An empty text counts as an
// answer from the host: it is sent as it is and signed as it is.
TEST_F(GameNetTest, TheFallbackIdentifierOnlyWhenTheHostGivesNothing) {
    LoopbackHttpServer server([](const ReceivedRequest&) {
        return Reply{200, "{\"nowUserRank\":1}"};
    });
    useServer(server.port());
    game->imei = std::nullopt;
    braskSetScores(123, {}, nullptr);
    // Settling between the two posts fixes their order, so got[0] is the post without an
    // identifier and got[1] the one with an empty text.
    settle();
    game->imei = "";
    braskSetScores(7, {}, nullptr);
    settle();
    auto got = server.requests();
    ASSERT_EQ(got.size(), 2u);
    Fields noHost = decodeForm(got[0].body);
    // In a scores form, index 2 is the imei and index 5 the sign, after userNumbers, appTag, imei,
    // action and scores.
    EXPECT_EQ(noHost[2], (std::pair<std::string, std::string>{"imei", "86201900000000001"}));
    // md5("86201900000000001|123"), worked out with md5sum.
    EXPECT_EQ(noHost[5].second, "9268fd43a00fc324afbeaeb63cf1a943");
    Fields emptyText = decodeForm(got[1].body);
    EXPECT_EQ(emptyText[2], (std::pair<std::string, std::string>{"imei", ""}));
    EXPECT_EQ(emptyText[5].second, "cc15d45cc04e2f8b7e1a5125a0b8707f");  // md5("|7")
}

// The signature is the MD5 of identifier, separator and score, in hex. The first check uses the
// settings as the test finds them, '|' and lower case; the second signs \"123456789012345#42\" and
// expects upper case.
TEST_F(GameNetTest, TheSignatureFollowsTheSeparatorAndCaseSettings) {
    EXPECT_EQ(getScoresSign("86201900000000001", 123), "9268fd43a00fc324afbeaeb63cf1a943");
    rankSettings().signSeparator = '#';
    rankSettings().signLowerCase = false;
    EXPECT_EQ(getScoresSign("123456789012345", 42), "BA5EF20BE662E4621FC4D20ADD50A4B0");
}

TEST_F(GameNetTest, ListRequestsSayStartInsideTheCallThenExactlyOneFinalStatus) {
    ClosedPort closed;
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply{200, kListAnswer}; });
    struct Case {
        std::string name;
        std::function<void(std::any, RankCallback)> call;
    } ops[] = {
        {"getSevenDayRank", getSevenDayRank}, {"getRank", getRank}, {"getUserRank", getUserRank}};
    for (const auto& op : ops) {
        SCOPED_TRACE(op.name);
        // The same call is made once to a server that answers and once to a port that refuses, so
        // both kinds of final status are checked for each operation.
        for (int port : {server.port(), closed.port()}) {
            heard.clear();
            useServer(port);
            // The target is wrapped in a std::string on purpose: a bare literal would be stored in
            // the std::any as a const char*, and the any_cast<std::string> below would throw.
            op.call(std::string("owner"), recorder());
            EXPECT_EQ(statuses(), std::vector<std::string>{"start"}) << "start before returning";
            settle();
            // A second final status would only show up after the first, so the client is polled a
            // few more times before the count of two is checked.
            for (int i = 0; i < 5; ++i) engine::HttpClient::get().poll(10);
            ASSERT_EQ(heard.size(), 2u);
            EXPECT_EQ(heard[1].status, port == server.port() ? "success" : "error");
            for (const auto& h : heard) EXPECT_EQ(std::any_cast<std::string>(h.target), "owner");
        }
    }
}

TEST_F(GameNetTest, ListAnswersGiveTheRankTextTheListAndTheRankAsReceived) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply{200, kListAnswer}; });
    useServer(server.port());
    getRank(1, recorder());
    getSevenDayRank(2, recorder());
    getUserRank(3, recorder());
    settle();
    ASSERT_EQ(heard.size(), 6u);
    // Answers come in the order they arrive: find each by its target.
    auto finalOf = [&](int target) {
        // The first three entries are the \"start\" calls, made before the three functions
        // returned. The search skips them, or it would find a target's start instead of its final
        // status.
        auto it = std::find_if(heard.begin() + 3, heard.end(), [&](const auto& h) {
            return std::any_cast<int>(h.target) == target;
        });
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void, and this lambda returns the extras.
        EXPECT_NE(it, heard.end());
        EXPECT_EQ(it->status, "success");
        return it->extras;
    };
    // The two list operations give the rank without its suffix, \"3名\" becoming \"3\", while
    // getUserRank hands the text over whole in nowUserRank. The list itself comes through
    // unchanged, even the second entry, which has no userName.
    for (int target : {1, 2}) {
        RankExtras extras = finalOf(target);
        EXPECT_EQ(extras.rankText, "3");
        EXPECT_EQ(extras.dataList, nlohmann::json::parse(kListAnswer)["dataList"]);
    }
    EXPECT_EQ(finalOf(3).nowUserRank, "3名");
    EXPECT_TRUE(console.contains(std::string("braskLog   response") + kListAnswer));
}

// Whatever goes wrong, be it the HTTP status, the content of the answer or the connection, the
// caller hears the same \"start\" and \"error\". Only the log line tells the causes apart.
TEST_F(GameNetTest, ListRequestsReportErrorForEveryBadAnswer) {
    ClosedPort closed;
    struct Case {
        std::string name;
        Reply reply;
        std::string line;  // the log line that says why
    } cases[] = {
        {"404", {404, "gone"}, "braskLog   GameNet 404"},
        {"500", {500, ""}, "braskLog   GameNet 500"},
        {"not JSON",
         {200, "<html>busy</html>"},
         "braskLog   GameNet bad answer to getRankJSON: the answer is not JSON"},
        {"no dataList",
         {200, R"({"nowUserRank":"1名"})"},
         "braskLog   GameNet bad answer to getRankJSON: the answer has no dataList"},
        {"no nowUserRank",
         {200, R"({"dataList":[]})"},
         "braskLog   GameNet bad answer to getRankJSON: the answer has no nowUserRank"},
        {"dropped", {200, "", Reply::Kind::DropMidAnswer}, ""},
        {"too late",
         {200, kListAnswer, Reply::Kind::Answer, 1500},
         "braskLog   GameNet request failed  28"},
        {"endless", {200, "", Reply::Kind::EndlessBody}, "braskLog   GameNet request failed  28"},
    };
    // The limit is far below the 1500 ms delay of the \"too late\" case, and it is also what ends
    // the \"endless\" body; both log code 28.
    rankSettings().timeoutSeconds = 0.4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        console.lines.clear();
        LoopbackHttpServer server([&](const ReceivedRequest&) { return c.reply; });
        useServer(server.port());
        getRank("t", recorder());
        settle();
        EXPECT_EQ(statuses(), (std::vector<std::string>{"start", "error"}));
        // An empty line marks a case whose log text is not checked; its statuses still are.
        if (!c.line.empty()) {
            EXPECT_TRUE(console.contains(c.line)) << c.line;
        }
    }
    heard.clear();
    console.lines.clear();
    useServer(closed.port());
    getUserRank("t", recorder());
    settle();
    EXPECT_EQ(statuses(), (std::vector<std::string>{"start", "error"}));
    EXPECT_TRUE(console.contains("braskLog   GameNet request failed  7"));
}

TEST_F(GameNetTest, NameAndWordPostsSucceedOnAny200AndStaySilentOnOtherStatuses) {
    // The handler reads this variable by reference, so assigning to it changes what the running
    // server answers. Each change below is made only after the earlier request has settled.
    Reply reply;
    LoopbackHttpServer server([&](const ReceivedRequest&) { return reply; });
    useServer(server.port());
    struct Case {
        std::string name;
        std::function<void(std::any, RankCallback)> call;
    } ops[] = {
        {"braskSetName",
         [](std::any t, RankCallback cb) { braskSetName("Ann", std::move(t), std::move(cb)); }},
        {"braskSetWords",
         [](std::any t, RankCallback cb) { braskSetWords("hi", std::move(t), std::move(cb)); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.name);
        reply = {500, "oops"};
        heard.clear();
        console.lines.clear();
        op.call(0, recorder());
        settle();
        EXPECT_TRUE(heard.empty());
        // The log gets the status alone, without the body \"oops\", and the callback is not called
        // at all, so a caller cannot learn of this failure from it.
        EXPECT_EQ(console.lines, std::vector<std::string>{"braskLog   500"});

        // The body is not parsed for these two posts: text that is not JSON still counts as
        // success and is only logged.
        reply = {200, "<b>not json</b>"};
        op.call(0, recorder());
        EXPECT_TRUE(heard.empty()) << "nothing inside the call";
        settle();
        // heard was not cleared after the 500, so the single \"success\" also shows that nothing
        // arrived late from that request.
        EXPECT_EQ(statuses(), std::vector<std::string>{"success"});
        EXPECT_TRUE(console.contains("braskLog   <b>not json</b>"));
    }
}

// The service's number is reported plus one: 0 gives 1 and \"41\" gives 42. Whole numbers are
// accepted as an integer, as text or as 9.0; a fraction or a trailing character gives \"error\".
// So does 9223372036854775807, the largest int64_t, which has no room for the added one.
TEST_F(GameNetTest, TheScorePostGivesTheRankPlusOne) {
    Reply reply;
    LoopbackHttpServer server([&](const ReceivedRequest&) { return reply; });
    useServer(server.port());
    struct Case {
        std::string body;
        std::optional<int64_t> rank;  // none: "error"
    } cases[] = {
        {R"({"nowUserRank":0})", 1},
        {R"({"nowUserRank":"41"})", 42},
        {R"({"nowUserRank":9.0})", 10},
        {R"({"nowUserRank":"4名"})", std::nullopt},
        {R"({"nowUserRank":2.5})", std::nullopt},
        {R"({"nowUserRank":9223372036854775807})", std::nullopt},
        {R"({"rank":1})", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        heard.clear();
        reply = {200, c.body};
        braskSetScores(10, "me", recorder());
        settle();
        // One status per post: unlike the list requests, a score post reports no \"start\".
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].status, c.rank ? "success" : "error");
        if (c.rank) {
            EXPECT_EQ(heard[0].extras.rank, *c.rank);
        }
    }
    heard.clear();
    console.lines.clear();
    // A status other than 200 differs from a bad body: it is logged, and the callback hears
    // nothing, not even \"error\".
    reply = {503, ""};
    braskSetScores(10, "me", recorder());
    settle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(console.lines, std::vector<std::string>{"braskLog    setScores(scores)503"});
}

// braskSetAllData takes no callback, so the console is the place to see its outcome: status and
// body on two lines when the server answered, one line when the connection failed.
TEST_F(GameNetTest, SetAllDataOnlyLogs) {
    Reply reply{404, "nope"};
    LoopbackHttpServer server([&](const ReceivedRequest&) { return reply; });
    useServer(server.port());
    braskSetAllData("Ann", "hi", 3);
    settle();
    EXPECT_EQ(console.lines, (std::vector<std::string>{"braskLog   code404", "braskLog   nope"}));
    console.lines.clear();
    ClosedPort closed;
    useServer(closed.port());
    braskSetAllData("Ann", "hi", 3);
    settle();
    EXPECT_EQ(console.lines, std::vector<std::string>{"braskLog   GameNet request failed  7"});
}

TEST_F(GameNetTest, TenRequestsInFlightEachReachTheirOwnTarget) {
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    LoopbackHttpServer server([&](const ReceivedRequest&) {
        std::unique_lock<std::mutex> lock(m);
        ++arrived;
        cv.notify_all();
        // Each handler holds its answer until all ten requests have arrived, which proves they
        // were in flight together. Waiting releases the mutex, so the other handlers can count
        // themselves in; after five seconds the handler answers anyway instead of hanging the
        // test.
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= 10; });
        return Reply{200, kListAnswer};
    });
    useServer(server.port());
    for (int i = 0; i < 10; ++i) getRank(i, recorder());
    settle();
    // One counter per target. An answer delivered to the wrong target would leave one counter at 0
    // and another at 2, which a plain total would not show.
    std::vector<int> successes(10, 0);
    for (const auto& h : heard) {
        if (h.status == "success") ++successes.at(std::any_cast<int>(h.target));
    }
    EXPECT_EQ(successes, std::vector<int>(10, 1));
    // Ten \"start\" calls and ten final ones.
    EXPECT_EQ(heard.size(), 20u);
}

TEST_F(GameNetTest, EveryRequestIsTracedWithItsOutcome) {
    LoopbackHttpServer server([](const ReceivedRequest&) {
        return Reply{200, "{\"nowUserRank\":4}"};
    });
    useServer(server.port());
    braskSetScores(5, {}, nullptr);
    settle();
    ClosedPort closed;
    useServer(closed.port());
    getUserRank({}, nullptr);
    settle();
    auto net = trace.of("net");
    // Two requests with two events each. Settling after the first keeps each outcome right behind
    // its request, and the shared id ties the two together.
    ASSERT_EQ(net.size(), 4u);
    EXPECT_EQ(net[0]["op"], "request");
    EXPECT_EQ(net[0]["action"], "scores");
    EXPECT_EQ(net[1]["op"], "done");
    EXPECT_EQ(net[1]["id"], net[0]["id"]);
    EXPECT_EQ(net[1]["status"], 200);
    // The length of the body {\"nowUserRank\":4}: 13 characters for the quoted key, then the
    // colon, the digit and two braces.
    EXPECT_EQ(net[1]["bytes"], 17);
    EXPECT_EQ(net[2]["action"], "getUserRank");
    EXPECT_EQ(net[3]["op"], "failed");
    EXPECT_EQ(net[3]["code"], 7);
    EXPECT_EQ(net[3]["id"], net[2]["id"]);
}

TEST_F(GameNetTest, WithoutATagTheRequestCarriesAnEmptyOne) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return Reply{200, kListAnswer}; });
    useServer(server.port());
    // Sets the tag to an empty text. The field must then stay in its place, at index 1, with an
    // empty value and not drop out of the form.
    OrvendelInit("");
    getRank({}, nullptr);
    settle();
    EXPECT_EQ(decodeForm(server.requests().at(0).body)[1],
              (std::pair<std::string, std::string>{"appTag", ""}));
}

}  // namespace

namespace {

TEST_F(GameNetTest, AScoreGivenAsTextIsSentAsItsNumberAndBadTextIsNotSent) {
    LoopbackHttpServer server([](const ReceivedRequest&) {
        return Reply{200, R"({"nowUserRank":2})"};
    });
    useServer(server.port());
    // The text is turned into a number before it is sent and signed: \"0042\" goes out as 42, and
    // the signature covers 42, not the text with its zeros.
    braskSetScores(std::string("0042"), "text", recorder());
    braskSetAllData("Ann", "hi", std::string("-3"));
    settle();
    auto got = server.requests();
    ASSERT_EQ(got.size(), 2u);
    for (const auto& r : got) {
        Fields f = decodeForm(r.body);
        // The two posts may arrive in either order, so the action at index 3 tells them apart.
        // setAllData has name and word before its score, which moves the score from index 4 to
        // index 6.
        const bool scores = f[3].second == "scores";
        const std::string sent = scores ? "42" : "-3";
        EXPECT_EQ(f[scores ? 4 : 6], (std::pair<std::string, std::string>{"scores", sent}));
        EXPECT_EQ(f.back().second, getScoresSign(kImei, scores ? 42 : -3));
    }
    ASSERT_EQ(statuses(), std::vector<std::string>{"success"});
    EXPECT_EQ(heard[0].extras.rank, 3);

    heard.clear();
    console.lines.clear();
    // An empty text, two with something after the digits, and a number of twenty digits, too large
    // for int64_t.
    for (std::string bad : {"", "12a", "4名", "99999999999999999999"}) {
        braskSetScores(bad, bad, recorder());
        braskSetAllData("Ann", "hi", bad);
    }
    EXPECT_TRUE(heard.empty()) << "never inside the call";
    // The refusals are delivered when the engine next advances, with no server involved. Only
    // braskSetScores has a callback, hence four errors, but both functions log each bad text,
    // hence eight lines.
    advance(0);
    EXPECT_EQ(statuses(), std::vector<std::string>(4, "error"));
    EXPECT_EQ(console.lines.size(), 8u);
    EXPECT_EQ(console.lines[0],
              "braskLog   GameNet scores not sent: the score \"\" is not a whole number");
    // The count is still the two requests from the first half of the test.
    EXPECT_EQ(server.requests().size(), 2u) << "nothing more was sent";
}

}  // namespace

namespace {

// Builds the JSON text of a list whose entries are numbered from 1 to n, so the index of the last
// entry kept shows that the first ones were kept. For n = 0 it gives \"[]\".
std::string entries(int n) {
    std::string list = "[";
    for (int i = 1; i <= n; ++i) {
        if (i > 1) list += ",";
        list += R"({"index":)" + std::to_string(i) + R"(,"userName":"p","value":1})";
    }
    return list + "]";
}

// A list answer keeps no more entries than its request asked for; one line says how many
// were left.
TEST_F(GameNetTest, AListAnswerLongerThanAskedForIsCutToTheLengthAskedFor) {
    // The cases sit at the limits: 50 entries for 50 asked pass without a line, 51 lose one, and
    // 20000 lose 20000 - 50 = 19950. The seven-day list asks for 10, so 11 lose one.
    struct Case {
        std::string name;
        int sent;
        size_t kept;
        std::string line;  // empty: no line
    } cases[] = {
        {"getRank", 50, 50, ""},
        {"getRank", 51, 50,
         "braskLog   GameNet getRankJSON answered 51 entries for 50 asked: the last 1 are ignored"},
        {"getRank", 20000, 50,
         "braskLog   GameNet getRankJSON answered 20000 entries for 50 asked: the last 19950 "
         "are ignored"},
        {"getSevenDayRank", 11, 10,
         "braskLog   GameNet getSevenDaysRankJSON answered 11 entries for 10 asked: the last 1 "
         "are ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.sent));
        heard.clear();
        console.lines.clear();
        const std::string body = R"({"nowUserRank":"3名","dataList":)" + entries(c.sent) + "}";
        LoopbackHttpServer server([&](const ReceivedRequest&) { return Reply{200, body}; });
        useServer(server.port());
        if (c.name == "getRank") {
            getRank(0, recorder());
        } else {
            getSevenDayRank(0, recorder());
        }
        settle();
        ASSERT_EQ(statuses(), (std::vector<std::string>{"start", "success"}));
        const auto& list = heard[1].extras.dataList;
        ASSERT_EQ(list.size(), c.kept);
        EXPECT_EQ(list.back()["index"], c.kept);  // the first entries, in order
        // Counting the lines also catches a notice that is logged twice, or one logged when
        // nothing was cut.
        int cutLines = 0;
        for (const auto& line : console.lines)
            cutLines += line.find("asked: the last") != std::string::npos;
        EXPECT_EQ(cutLines, c.line.empty() ? 0 : 1);
        if (!c.line.empty()) {
            EXPECT_TRUE(console.contains(c.line));
        }
    }
}

// The service's bytes reach the console escaped and, when long, cut: a NUL, an escape
// sequence or a compressed body cannot drive the terminal or flood it.
TEST_F(GameNetTest, AnswerBodiesReachTheLogEscapedAndCut) {
    // Bodies that contain a NUL are built with an explicit length, since a std::string made from a
    // plain literal would end at the first one. The C1 literal is split because a hex escape takes
    // in every hex digit after it, and 'b' is one.
    struct Case {
        std::string name;
        std::string body;
        std::string line;  // the whole log line of the body
    } cases[] = {
        {"NUL", std::string("a\0b", 3), "braskLog   responsea\\x00b"},
        {"escape sequence", "\x1b[2J\x1b]0;title\x07",
         "braskLog   response\\x1b[2J\\x1b]0;title\\x07"},
        {"raw deflate", std::string("\x78\x9c\xcb\x48\xcd\xc9\xc9\x07\x00", 9),
         "braskLog   responsex\\x9c\\xcbH\\xcd\\xc9\\xc9\\x07\\x00"},
        {"line breaks", "one\r\ntwo", "braskLog   responseone\\x0d\\x0atwo"},
        {"C1 control",
         "a\xc2\x9b"
         "b",
         "braskLog   responsea\\xc2\\x9bb"},
        {"text", "名字 ok", "braskLog   response名字 ok"},
        {"long", std::string(100000, 'x'),
         "braskLog   response" + std::string(1024, 'x') + "... (100000 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        heard.clear();
        LoopbackHttpServer server([&](const ReceivedRequest&) { return Reply{200, c.body}; });
        useServer(server.port());
        getRank(0, recorder());
        settle();
        // Most of these bodies are no valid list answer, so the request's status is left unchecked
        // and only the log matters. The guard keeps the failure message from reading an empty
        // vector.
        EXPECT_TRUE(console.contains(c.line)) << (console.lines.empty() ? "" : console.lines[0]);
        for (const auto& line : console.lines) {
            // The longest body line takes 19 bytes of prefix, 1024 of body and 18 of ending, 1061
            // in all. The bound covers the other lines logged for the request as well.
            EXPECT_LE(line.size(), 1200u);
            // Without the cast, the bytes of \"名字\" would be negative where char is signed and
            // would wrongly count as control characters.
            for (char ch : line) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20);
        }
    }
}

}  // namespace
