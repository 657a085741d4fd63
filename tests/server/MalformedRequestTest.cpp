// A generated table of malformed requests, each sent to the real server binary on its own
// connection: every one gets its 4xx with a JSON error, the store's files stay byte-for-byte
// as they were, and the server stays up and keeps answering.
#include "RankTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

using nlohmann::json;
using namespace ranktest;

namespace {

// Rows are written as brace lists, so the order of the fields matters; the last two can be left
// out.
struct Case {
    std::string name;
    // The raw bytes sent.
    std::string bytes;
    // The status of the refusal itself, not of the valid answers that may come before it.
    int status;
    // Close our sending side after the bytes (a body cut short).
    bool shutdownAfter = false;
    // Answers to expect before the refusal (a valid request pipelined ahead of garbage).
    int answersBefore = 0;
};

// Takes the form by value, so the caller's valid form stays whole for the next case.
Fields without(Fields f, const std::string& field) {
    std::erase_if(f, [&](const auto& kv) { return kv.first == field; });
    return f;
}

// Replaces the first match in place, which keeps the order of the fields, and appends the field if
// the form lacks it.
Fields with(Fields f, const std::string& field, const std::string& value) {
    for (auto& kv : f) {
        if (kv.first == field) {
            kv.second = value;
            return f;
        }
    }
    f.emplace_back(field, value);
    return f;
}

// A valid form of every action.
std::vector<std::pair<std::string, Fields>> everyAction() {
    return {{"setAllData", allDataForm("tag", "imei1", "Ann", "words", 5)},
            {"changeName", nameForm("tag", "imei1", "Ann")},
            {"changeWord", wordsForm("tag", "imei1", "words")},
            {"scores", scoresForm("tag", "imei1", 5)},
            {"getSevenDaysRankJSON", listForm("getSevenDaysRankJSON", "tag", "imei1", 10)},
            {"getRankJSON", listForm("getRankJSON", "tag", "imei1", 50)},
            {"getUserRank", listForm("getUserRank", "tag", "imei1", 10)}};
}

// The head is passed without its final line end. No Content-Length is added, so a case states its
// own, right or wrong.
std::string raw(const std::string& head, const std::string& body = "") {
    return head + "\r\n\r\n" + body;
}

// Each case spoils one thing in an otherwise valid request, so that the expected status can be
// traced to that one fault. The name becomes the trace text of a failure, and the groups go from
// form fields through paths, methods and sizes to bytes that are not HTTP.
std::vector<Case> malformedRequests() {
    std::vector<Case> cases;
    // For faults in a field's value: formBody() builds the body, so the form around the bad value
    // stays well formed.
    auto add = [&](std::string name, const Fields& f, int status) {
        cases.push_back({std::move(name), postRequest(formBody(f)), status});
    };
    // For faults in the form's own syntax: the body goes out as given, so a tail such as "&x=%4"
    // is not encoded on the way.
    auto addBody = [&](std::string name, const std::string& body, int status) {
        cases.push_back({std::move(name), postRequest(body), status});
    };

    // Each field an action needs, left out.
    const std::set<std::string> optional = {"userNumbers"};
    for (const auto& [action, form] : everyAction()) {
        for (const auto& [field, value] : form) {
            bool listAction = action == "getSevenDaysRankJSON" || action == "getRankJSON";
            // getUserRank carries userNumbers in its form but may omit it, so leaving it out is a
            // fault only for the two list actions.
            if (optional.count(field) && !listAction) continue;
            add(action + " without " + field, without(form, field), 400);
        }
        // Broken forms around an otherwise valid request.
        std::string body = formBody(form);
        // Percent signs without two hex digits, a field without "=", an empty pair, an empty field
        // name, and last a second "action" beside the one each form already has.
        for (std::string tail : {"&x=%", "&x=%4", "&x=%zz", "&x=%G0", "&novalue", "&&a=1", "&=x",
                                 "&action=getUserRank"}) {
            addBody(action + " with " + tail, body + tail, 400);
        }
        // Keys that are not UTF-8, too long or hold controls.
        for (std::string key : {"appTag", "imei"}) {
            for (const auto& [label, bad] :
                 std::vector<std::pair<std::string, std::string>>{{"long", std::string(65, '7')},
                                                                  {"not UTF-8", "86\xff\xfe"},
                                                                  {"control", "86\n201"}}) {
                Fields f = with(form, key, bad);
                // The signature covers imei and score. It is made again for the bad key, or the
                // request could be refused with 403 for its signature instead of 400 for the key.
                // Forms without a sign field need none of this.
                if (f.end() !=
                    std::find_if(f.begin(), f.end(), [](auto& kv) { return kv.first == "sign"; })) {
                    std::string score;
                    for (auto& kv : f) {
                        if (kv.first == "scores") score = kv.second;
                    }
                    // A bad appTag does not enter the signature, so there the form's own "imei1"
                    // is signed again.
                    f = with(f, "sign", signOf(key == "imei" ? bad : "imei1", score));
                }
                add(action + " with " + key + " " + label, f, 400);
            }
        }
    }

    // Unknown actions.
    for (std::string a :
         {"", "getrankjson", "GETRANKJSON", "setAll", "scores ", " scores", "getRank",
          "changeWords", "'; DROP TABLE players; --", "<script>alert(1)</script>", "score\x00s"}) {
        // All other fields stay valid, so the action alone earns the 400; case and surrounding
        // spaces count too.
        add("action '" + a + "'", with(listForm("getRankJSON", "tag", "imei1", 10), "action", a),
            400);
    }

    // Signatures that do not match.
    const std::string imei = "86201900000000001";
    // Runs every bad signature through both actions that carry one, scores and setAllData.
    for (const bool all : {false, true}) {
        Fields base = all ? allDataForm("tag", imei, "Ann", "w", 42) : scoresForm("tag", imei, 42);
        std::string good = signOf(imei, "42");
        // The same digits in capitals: the comparison must respect case.
        std::string upper = good;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string label = all ? "setAllData sign " : "scores sign ";
        for (const auto& [what, sign] : std::vector<std::pair<std::string, std::string>>{
                 {"empty", ""},
                 {"upper case", upper},
                 {"of another score", signOf(imei, "43")},
                 {"of another imei", signOf("86201900000000002", "42")},
                 {"without separator", signOf(imei, "")},
                 {"truncated", good.substr(0, 31)},
                 {"one too long", good + "0"},
                 {"with a space", " " + good},
                 {"of the separator ':'", signOf(imei + ":42", "").substr(0, 32)},
                 {"all zeros", std::string(32, '0')},
                 {"SQL", "' OR '1'='1"}}) {
            // 403 rather than 400, as the form is well formed and only the signature fails to
            // match.
            add(label + what, with(base, "sign", sign), 403);
        }
    }

    // Scores that are not a whole number in range (each signed correctly).
    for (const bool all : {false, true}) {
        // "2147483648" is one more than a signed 32-bit integer can hold. "+1", "01" and "1 " are
        // numbers to a lenient parser but are refused here.
        for (std::string s :
             {"-1", "1.5", "1e3", "abc", "", " 1", "1 ", "+1", "01", "2147483648",
              "99999999999999999999", "0x10", "\xef\xbc\x91", "1;DROP TABLE scores"}) {
            Fields f = all ? allDataForm("tag", imei, "Ann", "w", 0) : scoresForm("tag", imei, 0);
            // The bad text itself is signed, so the signature matches and the refusal must come
            // from the score check: 400, not 403.
            f = with(with(f, "scores", s), "sign", signOf(imei, s));
            add(std::string(all ? "setAllData" : "scores") + " score '" + s + "'", f, 400);
        }
    }

    // Names that are empty, too long, not UTF-8, or hold controls or direction overrides; SQL
    // and script text too long to be a name.
    for (const bool all : {false, true}) {
        // The nine letters and the nine Chinese characters are both too long, though the first
        // take 9 bytes and the second 27.
        for (std::string n :
             {"", "ABCDEFGHI", "一二三四五六七八九", "\x80", "\xc0\xaf", "\xed\xa0\x80",
              "\xf4\x90\x80\x80", "\xe4\xb8", "a\x01", "a\nb", "a\tb", "a\x7f", "a\xc2\x85",
              "a\xe2\x80\xae", "a\xe2\x81\xa6", "a\xe2\x80\xaa", "'; DROP TABLE players; --",
              "<script>alert(1)</script>", "Robert'); DELETE FROM scores;--"}) {
            Fields f = all ? allDataForm("tag", imei, n, "w", 1) : nameForm("tag", imei, n);
            add(std::string(all ? "setAllData" : "changeName") + " name '" + n + "'", f, 400);
        }
    }

    // Words too long or not UTF-8.
    for (const bool all : {false, true}) {
        // The lengths are 65, 1, 3, 25 and 70 bytes. The three short ones are well below 65, so
        // they have to be refused for their encoding and not for their length.
        for (std::string w : {std::string(65, 'w'), std::string("\xff"), std::string("ok\xc3"),
                              std::string(22, 'x') + "\xe0\x80\x80", std::string(70, '\'')}) {
            Fields f = all ? allDataForm("tag", imei, "Ann", w, 1) : wordsForm("tag", imei, w);
            // The label gives the size because the bytes may not be printable.
            add(std::string(all ? "setAllData" : "changeWord") + " words of " +
                    std::to_string(w.size()) + " bytes",
                f, 400);
        }
    }

    // List lengths that are not whole numbers.
    for (std::string action : {"getSevenDaysRankJSON", "getRankJSON", "getUserRank"}) {
        for (std::string n : {"-1", "abc", "", "1.0", "01", "10 ", "1e2", "0x10"}) {
            add(action + " userNumbers '" + n + "'",
                with(listForm(action, "tag", "imei1", 10), "userNumbers", n), 400);
        }
    }

    // A valid body and its length, shared by the cases below, so that only the path, method, type
    // or framing around it is wrong.
    std::string body = formBody(listForm("getRankJSON", "tag", "imei1", 10));
    std::string len = std::to_string(body.size());

    // Wrong paths and methods.
    for (std::string p :
         {"/", "/rankManager/phone/GetRankAction2.actio",
          "/rankManager/phone/GetRankAction2.action/", "/RANKMANAGER/PHONE/GETRANKACTION2.ACTION",
          "/rankManager/phone/../phone/GetRankAction2.action",
          "/rankManager%2Fphone%2FGetRankAction2.action", "/rankManager/phone/GetRankAction.action",
          "*", "/rankManager/phone/GetRankAction2.action%00"}) {
        // The path has to match exactly: a missing last letter, a trailing slash, capitals, ".."
        // and encoded slashes all give 404 and are not normalised into a match.
        cases.push_back({"path " + p, postRequest(body, p), 404});
    }
    for (std::string m : {"GET", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE"}) {
        // The request is complete, with its true length, so only the method can be at fault. HEAD
        // is not in the list because its answer has no JSON body to check; it has its own test.
        cases.push_back(
            {"method " + m,
             raw(m + " " + servicePath() + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + len, body),
             405});
    }
    for (std::string t : {"multipart/form-data; boundary=x", "application/json", "text/plain"}) {
        cases.push_back({"content type " + t,
                         raw("POST " + servicePath() + " HTTP/1.1\r\nHost: x\r\nContent-Type: " +
                                 t + "\r\nContent-Length: " + len,
                             body),
                         415});
    }

    // Bodies over the limit, announced or chunked.
    std::string big = body + "&pad=" + std::string(9000, 'x');
    cases.push_back({"body of 9 KiB", postRequest(big), 413});
    // The 5 is the length of "&pad=". With a body of B bytes the total is B + 5 + (8193 - B - 5) =
    // 8193, a single byte over 8 KiB.
    cases.push_back({"body of 8193 bytes",
                     postRequest(body + "&pad=" + std::string(8193 - body.size() - 5, 'x')), 413});
    // No body byte follows, so the server has to refuse on the announced length alone instead of
    // waiting for the data.
    cases.push_back(
        {"body announced as 1 MB",
         raw("POST " + servicePath() + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000"), 413});
    std::string chunked =
        "POST " + servicePath() + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The chunk size is hexadecimal: 400 is 1024 bytes, and ten chunks make 10240. No total is
    // announced, so the server has to count as it reads.
    for (int i = 0; i < 10; ++i) chunked += "400\r\n" + std::string(1024, 'a') + "\r\n";
    chunked += "0\r\n\r\n";
    cases.push_back({"chunked body of 10 KiB", chunked, 413});

    // Bodies cut short.
    for (std::size_t keep : {std::size_t{0}, std::size_t{1}, body.size() / 2, body.size() - 1}) {
        // The head still announces the full body. Taking off body.size() and adding keep leaves
        // the head plus keep bytes, and closing the sending side tells the server that the rest
        // will not come.
        cases.push_back({"body cut to " + std::to_string(keep) + " bytes",
                         postRequest(body).substr(0, postRequest(body).size() - body.size() + keep),
                         400, true});
    }

    // Heads over the limit.
    cases.push_back({"a 9 KiB header field",
                     raw("POST " + servicePath() + " HTTP/1.1\r\nHost: x\r\nX-Pad: " +
                             std::string(9000, 'p') + "\r\nContent-Length: " + len,
                         body),
                     431});
    std::string many = "POST " + servicePath() + " HTTP/1.1\r\nHost: x";
    // Each field is small but their sum is not: lines of 18 to 20 bytes, 11890 bytes in all.
    for (int i = 0; i < 600; ++i) many += "\r\nX-H" + std::to_string(i) + ": 1234567890";
    cases.push_back({"600 header fields", raw(many + "\r\nContent-Length: " + len, body), 431});
    cases.push_back({"a 9 KiB target",
                     raw("POST " + servicePath() + "?" + std::string(9000, 'q') +
                             " HTTP/1.1\r\nHost: x\r\nContent-Length: " + len,
                         body),
                     431});

    // Garbage where HTTP should be.
    for (const auto& [label, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"a word", "GARBAGE\r\n\r\n"},
             {"binary", std::string("\x00\x01\x02\x03\xff\xfe\r\n\r\n", 10)},
             {"HTTP/9.9", raw("POST " + servicePath() + " HTTP/9.9\r\nHost: x")},
             {"no version", raw("POST " + servicePath())},
             {"a header without colon", raw("POST " + servicePath() + " HTTP/1.1\r\nNoColon")},
             {"a bad length", raw("POST " + servicePath() + " HTTP/1.1\r\nContent-Length: abc")},
             {"a negative length",
              raw("POST " + servicePath() + " HTTP/1.1\r\nContent-Length: -5")},
             {"two lengths",
              raw("POST " + servicePath() + " HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6",
                  "abcdef")},
             {"a bad chunk size",
              raw("POST " + servicePath() + " HTTP/1.1\r\nTransfer-Encoding: chunked",
                  "zz\r\nabc\r\n0\r\n\r\n")},
             {"a space in the method", raw("PO ST " + servicePath() + " HTTP/1.1")},
             {"a control in a header", raw("POST " + servicePath() + " HTTP/1.1\r\nX: a\x01b")},
             {"TLS hello",
              std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\r\n\r\n"}}) {
        cases.push_back({"garbage: " + label, bytes, 400});
    }

    // Garbage pipelined behind a valid request: the valid one is answered, then the refusal.
    std::string valid = postRequest(body);
    // The length 6 is given because the bytes begin with zeros, at which a string made from the
    // bare literal would end.
    for (std::string junk : {std::string("GARBAGE\r\n\r\n"), std::string("\x00\x00\r\n\r\n", 6),
                             raw("POST " + servicePath() + " HTTP/1.1\r\nContent-Length: x"),
                             valid + "NOT HTTP\r\n\r\n"}) {
        // The last entry starts with a second valid request, so two answers come before its
        // refusal. The entry with the bad length also starts with POST but lacks "NOT HTTP", so it
        // counts one.
        int before =
            junk.rfind("POST", 0) == 0 && junk.find("NOT HTTP") != std::string::npos ? 2 : 1;
        // The running number keeps the names apart, as the junk itself may not be printable.
        cases.push_back({"pipelined garbage " + std::to_string(cases.size()), valid + junk, 400,
                         false, before});
    }
    return cases;
}

TEST(MalformedRequestTest, EveryOneIsRefusedAndTheStoreIsUnchanged) {
    std::vector<Case> cases = malformedRequests();
    // Guards against a table that shrinks unnoticed, since the loop below would pass on an empty
    // one.
    ASSERT_GE(cases.size(), 300u);
    RecordProperty("cases", static_cast<int>(cases.size()));

    ScratchDir dir;
    ServerProcess server(dir.path());
    // Something to leave unchanged: players with names, words and scores.
    for (int i = 0; i < 20; ++i) {
        // Adding 1000 keeps every identifier at 17 digits: i = 7 gives "86201900000001007".
        std::string imei = "8620190000000" + std::to_string(1000 + i);
        ASSERT_EQ(post(server.port(),
                       formBody(allDataForm("tag", imei, "P" + std::to_string(i), "w", i * 3)))
                      .status,
                  200);
    }
    // SQLite in write-ahead mode puts a change into the -wal file first, so the main file alone
    // could look unchanged after a write.
    auto snapshot = [&] {
        return readFile(dir.file("rank.sqlite3")) + "|" + readFile(dir.file("rank.sqlite3-wal"));
    };
    const std::string before = snapshot();
    // Read after the snapshot, so the comparisons in the loop also show that listing ranks writes
    // nothing.
    const std::string listBefore =
        post(server.port(), formBody(listForm("getRankJSON", "tag", "x", 50))).body;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A connection for each case, so bytes left over from one cannot spoil the next.
        HttpConnection conn(server.port());
        // The result is not checked: the server may refuse an oversized request before all of it
        // is sent, and the answer is what counts.
        conn.send(c.bytes);
        if (c.shutdownAfter) conn.shutdownWrite();
        // The answers to the valid requests come first and have to be read off, or the first would
        // be taken for the refusal.
        for (int i = 0; i < c.answersBefore; ++i) {
            std::optional<HttpAnswer> ok = conn.receive();
            ASSERT_TRUE(ok);
            EXPECT_EQ(ok->status, 200);
        }
        std::optional<HttpAnswer> a = conn.receive();
        ASSERT_TRUE(a) << "no answer";
        EXPECT_EQ(a->status, c.status) << a->body;
        json j = json::parse(a->body, nullptr, false);
        EXPECT_TRUE(j.is_object() && j.contains("error")) << a->body;
        // Compared after every case, so a change to the store is reported under the name of the
        // request that made it.
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_TRUE(server.running());
    EXPECT_EQ(post(server.port(), formBody(listForm("getRankJSON", "tag", "x", 50))).body,
              listBefore);
    EXPECT_EQ(server.terminate(), 0);
}

TEST(MalformedRequestTest, NamesThatLookLikeSqlOrScriptAreStoredAsText) {
    ScratchDir dir;
    InProcessServer server(dir.path());
    const std::vector<std::string> names = {"'--", "x'); --", "<b>&amp;", "\"\\", "%27"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string imei = "i" + std::to_string(i);
        // The scores fall from 10 to 6, so the ranking has the order of `names` and can be
        // compared by index.
        ASSERT_EQ(post(server.port(), formBody(allDataForm("t", imei, names[i], names[i],
                                                           static_cast<int>(10 - i))))
                      .status,
                  200);
    }
    json l =
        json::parse(post(server.port(), formBody(listForm("getRankJSON", "t", "i0", 10))).body);
    // An ASSERT, because the loop indexes dataList up to this size.
    ASSERT_EQ(l["dataList"].size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(l["dataList"][i]["userName"], names[i]);
        EXPECT_EQ(l["dataList"][i]["userWords"], names[i]);
    }
}

TEST(MalformedRequestTest, HeadIsRefusedWithoutABody) {
    ScratchDir dir;
    InProcessServer server(dir.path());
    HttpConnection c(server.port());
    // The refusal of HEAD must not carry a body, or the next answer on the connection would
    // be read from its middle.
    ASSERT_TRUE(c.send("HEAD " + servicePath() + " HTTP/1.1\r\nHost: x\r\n\r\n" +
                       postRequest(formBody(listForm("getUserRank", "t", "i", 1)))));
    // The flag tells receive() to expect no body whatever the length field says.
    std::optional<HttpAnswer> head = c.receive(5.0, true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 405);
    // The field still announces a length though no body follows; a reader that trusted it would
    // swallow part of the next answer.
    EXPECT_NE(head->headers["content-length"], "0");
    std::optional<HttpAnswer> next = c.receive();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    // The store is fresh, so player "i" has no score and gets the rank text for nobody.
    EXPECT_EQ(json::parse(next->body)["nowUserRank"], "0名");
}

TEST(MalformedRequestTest, ASlowClientIsCutOffAfterTheReadTimeLimit) {
    ScratchDir dir;
    ServerProcess server(dir.path(), {"--read-timeout", "0.3"});
    std::string request = postRequest(formBody(listForm("getRankJSON", "t", "i", 10)));
    HttpConnection stalled(server.port());
    // One client stops in the middle of its request and the other never sends a byte; the limit
    // has to catch both.
    ASSERT_TRUE(stalled.send(request.substr(0, request.size() / 2)));
    HttpConnection silent(server.port());
    // Three seconds is ten times the 0.3 second limit, which leaves room for a slow machine.
    EXPECT_TRUE(stalled.closedByPeer(3.0));
    EXPECT_TRUE(silent.closedByPeer(3.0));
    // Meanwhile and afterwards others are served.
    EXPECT_EQ(post(server.port(), formBody(listForm("getRankJSON", "t", "i", 10))).status, 200);
}

}  // namespace
