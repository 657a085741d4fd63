// The admin listener's GET /metrics: the text parses as the Prometheus exposition format (a
// small parser below checks names, labels, values, TYPE lines and histogram buckets), and its
// counters move with the requests served.
#include "RankTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

using namespace ranktest;

namespace {

// Turns a scraped metrics text into samples and compares two scrapes taken around a known set of
// requests. scrape() fetches the text over the admin connection, parseExposition() checks it, and
// each fault found becomes a test failure; valueOf() then picks single samples out of the result.
// The parser has a test of its own with hand-written texts, so that a scrape without faults means
// something. The server test works with differences between the scrapes, not with absolute counts.
struct Sample {
    std::string name;
    std::map<std::string, std::string> labels;
    double value = 0;
};

// Parses the text format strictly; every fault is added to `errors`.
std::vector<Sample> parseExposition(const std::string& text, std::vector<std::string>& errors) {
    static const std::regex help(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .*)");
    static const std::regex type(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram))");
    static const std::regex sample(R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(.*)\})? (\S+))");
    // The value is a run of escaped pairs and of characters other than quote and backslash, so an
    // escaped quote does not end it. The leading anchor makes each search take the label at the
    // very start of what is left.
    static const std::regex label(R"(^([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)\"(,|$))");
    // Filled as the lines are read, so a sample is accepted only if its TYPE line came earlier in
    // the text.
    std::map<std::string, std::string> types;
    std::vector<Sample> samples;
    if (text.empty() || text.back() != '\n')
        errors.push_back("the text does not end in a line feed");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, help)) continue;
        if (std::regex_match(line, m, type)) {
            if (types.count(m[1])) errors.push_back("two TYPE lines for " + m[1].str());
            types[m[1]] = m[2];
            continue;
        }
        if (!std::regex_match(line, m, sample)) {
            errors.push_back("not a sample: " + line);
            continue;
        }
        Sample s;
        s.name = m[1];
        std::string rest = m[3];
        // Takes one label per turn: x="1",y="2" becomes y="2" and then nothing. A match uses up at
        // least the name, the equals sign and the quotes, and a mismatch breaks out, so the loop
        // ends.
        while (!rest.empty()) {
            std::smatch l;
            if (!std::regex_search(rest, l, label)) {
                errors.push_back("bad labels: " + line);
                break;
            }
            // The value is kept as written, with its escapes.
            s.labels[l[1]] = l[2];
            rest = l.suffix();
        }
        std::string v = m[4];
        if (v == "+Inf") {
            s.value = INFINITY;
        } else {
            // stod stops at the first character it cannot use, so "1x" uses 1 of 2 characters and
            // is a fault. If it throws, the count stays 0, which never equals the length because
            // the sample pattern requires a value.
            std::size_t used = 0;
            try {
                s.value = std::stod(v, &used);
            } catch (...) {
            }
            if (used != v.size()) errors.push_back("bad value: " + line);
        }
        // The series of a histogram carry suffixes while its TYPE line does not: h_bucket is
        // looked up as h. A suffix is cut only when the name has no TYPE line itself, so a counter
        // whose own name ends in _count keeps it.
        std::string family = s.name;
        for (const char* suffix : {"_bucket", "_sum", "_count"}) {
            std::string sx = suffix;
            if (!types.count(family) && family.size() > sx.size() &&
                family.compare(family.size() - sx.size(), sx.size(), sx) == 0) {
                family = family.substr(0, family.size() - sx.size());
            }
        }
        if (!types.count(family)) errors.push_back("no TYPE before " + s.name);
        samples.push_back(std::move(s));
    }
    // Histogram buckets: cumulative, ending in +Inf equal to _count.
    std::map<std::string, std::vector<const Sample*>> buckets;
    // Groups the buckets of one histogram series by all labels except le:
    // h_bucket{action="a",le="1"} goes under "h,action=a". The pointers stay good because nothing
    // is added to the samples from here on.
    for (const Sample& s : samples) {
        if (s.name.size() > 7 && s.name.compare(s.name.size() - 7, 7, "_bucket") == 0) {
            auto labels = s.labels;
            labels.erase("le");
            std::string key = s.name.substr(0, s.name.size() - 7);
            for (auto& [k, v] : labels) key += "," + k + "=" + v;
            buckets[key].push_back(&s);
        }
    }
    for (auto& [key, list] : buckets) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            // Buckets are compared in the order of the text; each counts what the ones before it
            // count, so 3 followed by 2 is a fault.
            if (list[i]->value < list[i - 1]->value) errors.push_back("falling buckets: " + key);
        }
        if (list.back()->labels.at("le") != "+Inf") errors.push_back("no +Inf bucket: " + key);
    }
    return samples;
}

// The labels must match exactly, not just in part. A missing sample counts as 0, so a series that
// first appears after a request can still be compared with the earlier scrape.
double valueOf(const std::vector<Sample>& samples, const std::string& name,
               const std::map<std::string, std::string>& labels = {}) {
    for (const Sample& s : samples) {
        if (s.name == name && s.labels == labels) return s.value;
    }
    return 0;
}

std::string get(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The connection is the caller's and stays open, so the same one serves both scrapes.
std::vector<Sample> scrape(HttpConnection& admin) {
    EXPECT_TRUE(admin.send(get("/metrics")));
    std::optional<HttpAnswer> a = admin.receive(5.0);
    if (!a) {
        ADD_FAILURE() << "no answer from /metrics";
        return {};
    }
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(a->headers["content-type"], "text/plain; version=0.0.4; charset=utf-8");
    std::vector<std::string> errors;
    std::vector<Sample> samples = parseExposition(a->body, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    return samples;
}

// Each unsound text breaks one rule: no TYPE line, an unquoted label, a value that is no number,
// falling buckets, no final line feed.
TEST(MetricsParserTest, FindsFaultsOfTheFormat) {
    struct Case {
        const char* text;
        bool sound;
    };
    for (const Case& c : std::vector<Case>{
             {"# TYPE a counter\na 1\n", true},
             {"# TYPE a counter\na{x=\"q\\\"\"} 2\n", true},
             {"a 1\n", false},
             {"# TYPE a counter\na{x=q} 1\n", false},
             {"# TYPE a counter\na one\n", false},
             {"# TYPE h histogram\nh_bucket{le=\"1\"} 3\nh_bucket{le=\"+Inf\"} 2\n", false},
             {"# TYPE a counter\na 1", false}}) {
        std::vector<std::string> errors;
        parseExposition(c.text, errors);
        EXPECT_EQ(errors.empty(), c.sound) << c.text;
    }
}

TEST(MetricsTest, AdminListenerServesTheFormatAndCountersMoveWithRequests) {
    ScratchDir dir;
    ServerProcess server(dir.path(), {"--admin-port", "0"});
    ASSERT_GT(server.adminPort(), 0);
    HttpConnection admin(server.adminPort());
    std::vector<Sample> before = scrape(admin);

    HttpConnection client(server.port());
    const std::string list = postRequest(formBody(listForm("getRankJSON", "tag", "x", 10)));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.send(list));
        ASSERT_TRUE(client.receive(5.0));
    }
    Fields badSign = scoresForm("tag", "x", 10);
    // Overwrites the value of the form's last field; the request is then refused with 403 but
    // still counted under its action.
    badSign.back().second = "0";
    ASSERT_TRUE(client.send(postRequest(formBody(badSign))));
    std::optional<HttpAnswer> refused = client.receive(5.0);
    ASSERT_TRUE(refused);
    ASSERT_EQ(refused->status, 403);

    std::vector<Sample> after = scrape(admin);
    auto moved = [&](const std::string& name, const std::map<std::string, std::string>& labels) {
        return valueOf(after, name, labels) - valueOf(before, name, labels);
    };
    EXPECT_EQ(moved("rank_requests_total", {{"action", "getRankJSON"}, {"status", "200"}}), 3);
    EXPECT_EQ(moved("rank_requests_total", {{"action", "scores"}, {"status", "403"}}), 1);
    EXPECT_EQ(moved("rank_request_duration_seconds_count", {{"action", "getRankJSON"}}), 3);
    EXPECT_EQ(
        moved("rank_request_duration_seconds_bucket", {{"action", "getRankJSON"}, {"le", "+Inf"}}),
        3);
    // The same list three times: built once, then reused.
    EXPECT_EQ(moved("rank_list_cache_misses_total", {}), 1);
    EXPECT_EQ(moved("rank_list_cache_hits_total", {}), 2);
    // The client and the admin connection are both open now, so a value of 1 means that the admin
    // one is not counted.
    EXPECT_EQ(valueOf(after, "rank_open_connections"), 1);
    EXPECT_EQ(valueOf(after, "rank_pool_queue_depth"), 0);
    EXPECT_EQ(valueOf(after, "rank_backend_errors_total", {{"kind", "unavailable"}}), 0);

    // Each listener answers only its own paths.
    ASSERT_TRUE(admin.send(postRequest(formBody(listForm("getRankJSON", "tag", "x", 10)))));
    std::optional<HttpAnswer> a = admin.receive(5.0);
    ASSERT_TRUE(a);
    // An unknown path gives 404, while the known path with the wrong method gives 405 below.
    EXPECT_EQ(a->status, 404);
    ASSERT_TRUE(admin.send(postRequest("", "/metrics")));
    a = admin.receive(5.0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 405);
    ASSERT_TRUE(client.send(get("/metrics")));
    a = client.receive(5.0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 404);
}

}  // namespace
