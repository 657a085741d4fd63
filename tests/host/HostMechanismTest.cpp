// The host-call mechanism without a phone: which bridge is present, the trace event of every
// attempted call, the three console lines, game-function handles and the scripted bridges.
#include "ScriptedAndroidBridge.h"
#include "ScriptedIosBridge.h"
#include "engine/core/Director.h"
#include "host/Bridges.h"
#include "host/GameFunctions.h"
#include "host/HostCall.h"
#include "host/HostLines.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using host::AndroidArg;
using host::CallOutcome;
using host::HostCall;
using nlohmann::json;

const std::string fragment = "com.brask.game.GameFragmentActivity";
// These are JNI method descriptors: the argument type in brackets, then the result type. This one
// takes a String and returns a String; the next takes an int and returns a String.
const std::string textSignature = "(Ljava/lang/String;)Ljava/lang/String;";
const std::string intSignature = "(I)Ljava/lang/String;";

// Removes the bridges after each test. They are held outside the fixture, so one left installed
// would break the test that expects none at the start and would answer calls meant to find no
// bridge.
class HostMechanismTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        host::Bridges::removeAll();
        EngineTest::TearDown();
    }
};

TEST_F(HostMechanismTest, BridgesAreAbsentUntilInstalledAndCanBeRemoved) {
    EXPECT_EQ(host::Bridges::android(), nullptr);
    EXPECT_EQ(host::Bridges::ios(), nullptr);
    auto android = std::make_shared<host::ScriptedAndroidBridge>();
    auto ios = std::make_shared<host::ScriptedIosBridge>();
    host::Bridges::installAndroid(android);
    host::Bridges::installIos(ios);
    EXPECT_EQ(host::Bridges::android(), android.get());
    EXPECT_EQ(host::Bridges::ios(), ios.get());
    // Installing a null pointer takes the bridge away again. The Android and iOS places are
    // separate, so the iOS bridge stays until removeAll.
    host::Bridges::installAndroid(nullptr);
    EXPECT_EQ(host::Bridges::android(), nullptr);
    EXPECT_EQ(host::Bridges::ios(), ios.get());
    host::Bridges::removeAll();
    EXPECT_EQ(host::Bridges::ios(), nullptr);
}

// An argument holds one kind of value. Asking it for another kind is not an error but gives the
// neutral value: 0 for a number, "" for a text and an empty function.
TEST_F(HostMechanismTest, ArgumentsKeepTheirKind) {
    AndroidArg text = AndroidArg::ofText("abc");
    AndroidArg number = AndroidArg::ofNumber(-7);
    std::string got;
    AndroidArg function = AndroidArg::ofFunction([&](const std::string& s) { got = s; });
    EXPECT_EQ(text.kind(), AndroidArg::Kind::text);
    EXPECT_EQ(text.text(), "abc");
    EXPECT_EQ(text.number(), 0);
    EXPECT_EQ(number.kind(), AndroidArg::Kind::number);
    EXPECT_EQ(number.number(), -7);
    EXPECT_EQ(number.text(), "");
    EXPECT_EQ(function.kind(), AndroidArg::Kind::function);
    // Must stop the test here if it fails, since calling an empty std::function on the next line
    // would throw.
    ASSERT_TRUE(function.function());
    function.function()("called");
    EXPECT_EQ(got, "called");
    EXPECT_FALSE(text.function());
}

TEST_F(HostMechanismTest, ConsoleLines) {
    EXPECT_EQ(host::HostLines::result("yes"), "ret:\tyes");
    // The label and its tab are written even when the answer is empty, so an empty answer still
    // leaves a visible line.
    EXPECT_EQ(host::HostLines::result(""), "ret:\t");
    EXPECT_EQ(host::HostLines::androidFailure("boom"), "android bridge error:\tboom");
    EXPECT_EQ(host::HostLines::iosFailure("boom"), "ios bridge error:\tboom");
    EXPECT_EQ(host::HostLines::missingBridge(fragment, "showCutAds"),
              "no host bridge: com.brask.game.GameFragmentActivity.showCutAds");
}

TEST_F(HostMechanismTest, EveryAndroidCallIsTracedWithItsArgument) {
    struct Case {
        bool bridge;
        AndroidArg arg;
        json expected;
    };
    // The expected events show how each kind is traced: a number stays a JSON number, a text goes
    // in unchanged, and a function, which has no JSON form, becomes the word "function".
    const Case cases[] = {
        {false,
         AndroidArg::ofNumber(1),
         {{"bridge", "none"}, {"class", fragment}, {"method", "m"}, {"arg", 1}}},
        {true,
         AndroidArg::ofText("中文"),
         {{"bridge", "android"}, {"class", fragment}, {"method", "m"}, {"arg", "中文"}}},
        {true,
         AndroidArg::ofFunction([](const std::string&) {}),
         {{"bridge", "android"}, {"class", fragment}, {"method", "m"}, {"arg", "function"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.dump());
        auto bridge = std::make_shared<host::ScriptedAndroidBridge>();
        // The bridge is created for every row but installed only for some, so that its call list
        // can be checked to stay empty when it is absent.
        host::Bridges::installAndroid(c.bridge ? bridge : nullptr);
        testsupport::TraceCapture trace;
        testsupport::ConsoleCapture console;
        host::AndroidCall call = HostCall::android(fragment, "m", c.arg, intSignature);
        EXPECT_EQ(call.outcome, c.bridge ? CallOutcome::succeeded : CallOutcome::noBridge);
        ASSERT_EQ(trace.of("host").size(), 1u);
        json event = trace.of("host")[0];
        // Both fields are removed so that the rest can be compared as a whole object, which also
        // catches a field that should not be there.
        event.erase("t");
        event.erase("ev");
        EXPECT_EQ(event, c.expected);
        // The mechanism leaves every console line to the operation.
        EXPECT_TRUE(console.lines.empty());
        EXPECT_EQ(bridge->calls().size(), c.bridge ? 1u : 0u);
    }
}

TEST_F(HostMechanismTest, IosCallsAreTracedWithTheirDictionary) {
    auto bridge = std::make_shared<host::ScriptedIosBridge>();
    host::Bridges::installIos(bridge);
    testsupport::TraceCapture trace;
    HostCall::ios("AppController", "showToast", host::IosDictionary{{"content", "hi"}});
    // Called without a dictionary, which is not the same as an empty one: the event then has no
    // "arg" key at all.
    HostCall::ios("AppController", "getImei");
    auto events = trace.of("host");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["bridge"], "ios");
    EXPECT_EQ(events[0]["class"], "AppController");
    EXPECT_EQ(events[0]["method"], "showToast");
    EXPECT_EQ(events[0]["arg"], json({{"content", "hi"}}));
    EXPECT_EQ(events[1]["method"], "getImei");
    EXPECT_FALSE(events[1].contains("arg"));
}

TEST_F(HostMechanismTest, OutcomesCarryTheAnswerOrTheFailureCode) {
    auto android = std::make_shared<host::ScriptedAndroidBridge>();
    // Answers and failures are scripted by method name, so each call below gets its own outcome
    // from the same bridge.
    android->answer("good", "fine");
    android->fail("bad", "E42");
    host::Bridges::installAndroid(android);
    host::AndroidCall good =
        HostCall::android(fragment, "good", AndroidArg::ofText(""), textSignature);
    host::AndroidCall bad =
        HostCall::android(fragment, "bad", AndroidArg::ofText(""), textSignature);
    EXPECT_EQ(good.outcome, CallOutcome::succeeded);
    EXPECT_EQ(good.value, "fine");
    EXPECT_EQ(bad.outcome, CallOutcome::failed);
    EXPECT_EQ(bad.error, "E42");
    // The failed call is recorded as well as the good one, in the order they were made.
    ASSERT_EQ(android->calls().size(), 2u);
    EXPECT_EQ(android->calls()[0].className, fragment);
    EXPECT_EQ(android->calls()[0].method, "good");
    EXPECT_EQ(android->calls()[1].signature, textSignature);

    auto ios = std::make_shared<host::ScriptedIosBridge>();
    ios->answer("getImei", {{"imei", "A1"}, {"model", "x"}});
    ios->fail("showFeedBack", "no selector");
    host::Bridges::installIos(ios);
    host::IosCall imei = HostCall::ios("AppController", "getImei");
    host::IosCall feedback = HostCall::ios("AppController", "showFeedBack");
    EXPECT_EQ(imei.outcome, CallOutcome::succeeded);
    EXPECT_EQ(imei.answer.at("imei"), "A1");
    // text is the dictionary written as key=value pairs joined by a comma and a space; answer
    // keeps the same pairs for lookup by key.
    EXPECT_EQ(imei.text, "imei=A1, model=x");
    EXPECT_EQ(feedback.outcome, CallOutcome::failed);
    EXPECT_EQ(feedback.error, "no selector");
}

TEST_F(HostMechanismTest, GameFunctionsAreCalledBackByHandle) {
    std::vector<std::string> first;
    std::vector<std::string> second;
    int a = host::GameFunctions::issue([&](const std::string& s) { first.push_back(s); });
    int b = host::GameFunctions::issue([&](const std::string& s) { second.push_back(s); });
    EXPECT_NE(a, b);
    // Zero must not be issued, because the checks below count on it being an unknown handle.
    EXPECT_NE(a, 0);
    // b is called before a, the reverse of the order of issue, so the test passes only if the
    // handle picks the function.
    EXPECT_TRUE(host::GameFunctions::call(b, "to b"));
    EXPECT_TRUE(host::GameFunctions::call(a, "to a"));
    EXPECT_EQ(first, std::vector<std::string>{"to a"});
    EXPECT_EQ(second, std::vector<std::string>{"to b"});

    testsupport::ConsoleCapture console;
    EXPECT_FALSE(host::GameFunctions::call(0, "x"));
    // Far beyond the two handles issued here, so no function answers to it.
    EXPECT_FALSE(host::GameFunctions::call(b + 1000, "x"));
    // Each refused call returns false and writes one line; it does not throw, so a wrong handle
    // from the host does not interrupt the game.
    EXPECT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[0], "host called an unknown game function: handle 0");
}

TEST_F(HostMechanismTest, AFailingGameFunctionGoesToTheErrorReport) {
    std::vector<std::string> reports;
    // Replaces the director's report with one that collects messages, so the failure can be read
    // instead of printed.
    engine::Director::get().setErrorReport(
        [&](const std::string& message, const std::string&) { reports.push_back(message); });
    int handle = host::GameFunctions::issue(
        [](const std::string& s) { throw std::runtime_error("bad points " + s); });
    // The result says whether the handle was known, not whether the function succeeded. The
    // exception is caught inside call and its text, "bad points 7", goes to the report.
    EXPECT_TRUE(host::GameFunctions::call(handle, "7"));
    EXPECT_EQ(reports, std::vector<std::string>{"bad points 7"});
}

TEST_F(HostMechanismTest, TheScriptedAndroidBridgeIssuesHandlesForFunctions) {
    auto bridge = std::make_shared<host::ScriptedAndroidBridge>();
    // The default covers methods with no script of their own. Its fields are success, value and
    // error, so this one makes setJifenCallBack fail with "unscripted".
    bridge->setDefault({false, "", "unscripted"});
    host::Bridges::installAndroid(bridge);
    std::string got;
    host::AndroidCall call = HostCall::android(
        fragment, "setJifenCallBack",
        AndroidArg::ofFunction([&](const std::string& s) { got = s; }), intSignature);
    EXPECT_EQ(call.outcome, CallOutcome::failed);
    EXPECT_EQ(call.error, "unscripted");
    ASSERT_EQ(bridge->calls().size(), 1u);
    // The handle is issued while the call is made and recorded with it, even though the call is
    // answered with a failure. The test then plays the host and calls the function back through
    // that handle.
    int handle = bridge->calls()[0].handle;
    ASSERT_NE(handle, 0);
    host::GameFunctions::call(handle, "back");
    EXPECT_EQ(got, "back");
    bridge->clearCalls();
    EXPECT_TRUE(bridge->calls().empty());
}

}  // namespace
