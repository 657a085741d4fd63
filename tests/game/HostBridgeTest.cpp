// The game's host operations through the scripted bridges and without any bridge: what each
// one passes, the line it writes, what it gives, and the cadence of the interstitial advert.
#include "ScriptedAndroidBridge.h"
#include "ScriptedIosBridge.h"
#include "engine/core/Application.h"
#include "game/HostBridge.h"
#include "host/Bridges.h"
#include "host/GameFunctions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using host::AndroidArg;
using host::IosDictionary;
using Lines = std::vector<std::string>;

// The Java classes and JNI signatures the host operations must use. The first signature takes a
// string and the second an int; both return a string.
const std::string fragment = "com.brask.game.GameFragmentActivity";
const std::string gameActivity = "com.brask.game.GameActivity";
const std::string textSignature = "(Ljava/lang/String;)Ljava/lang/String;";
const std::string intSignature = "(I)Ljava/lang/String;";

// Puts a scripted bridge, or none, behind the game's host operations, then checks the same call
// from several sides: the answer given back, what reached the bridge, the console and the trace.
// Bridges, the advert counter, the points handler and the platform name are all global, so they
// are cleared or saved for each test.
class HostBridgeTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host::Bridges::removeAll();
        // The counter runs over the whole program; without this the fifth request would come early
        // after a test that had already made some.
        game::resetCutNumForTests();
        game::handlerJifen = nullptr;
        // Some tests set another platform name. It is restored in TearDown and not in the test, so
        // that this also happens after a failed assert.
        savedPlatform_ = engine::Application::platformName();
    }
    void TearDown() override {
        host::Bridges::removeAll();
        game::handlerJifen = nullptr;
        engine::Application::setPlatformName(savedPlatform_);
        EngineTest::TearDown();
    }
    std::shared_ptr<host::ScriptedAndroidBridge> installAndroid() {
        auto bridge = std::make_shared<host::ScriptedAndroidBridge>();
        // The bridge is shared with the registry, so a test can go on scripting answers and
        // reading calls after it has been installed.
        host::Bridges::installAndroid(bridge);
        return bridge;
    }
    std::shared_ptr<host::ScriptedIosBridge> installIos() {
        auto bridge = std::make_shared<host::ScriptedIosBridge>();
        host::Bridges::installIos(bridge);
        return bridge;
    }

    std::string savedPlatform_;
};

// ---- Interstitial cadence ----------------------------------------------------------------

// What reached a bridge, one text a call: class, method or selector, argument and signature.
Lines callsOf(const host::ScriptedAndroidBridge& bridge) {
    Lines out;
    for (const auto& c : bridge.calls()) {
        // A number is written plainly and anything else is read as text and put in quotes, so 1
        // and "1" remain different in the comparison.
        const std::string arg = c.arg.kind() == AndroidArg::Kind::number
                                    ? std::to_string(c.arg.number())
                                    : "\"" + c.arg.text() + "\"";
        out.push_back(c.className + "." + c.method + "(" + arg + ") " + c.signature);
    }
    return out;
}
Lines callsOf(const host::ScriptedIosBridge& bridge) {
    Lines out;
    // Only tells whether arguments were passed, not which ones; the tests that care about the
    // contents look at the call itself.
    for (const auto& c : bridge.calls())
        out.push_back(c.className + "." + c.selector + (c.args ? "(args)" : "()"));
    return out;
}
// The host calls the trace recorded, with or without a bridge.
Lines tracedCalls(const testsupport::TraceCapture& trace) {
    Lines out;
    for (const auto& e : trace.of("host")) {
        // An argument is written as JSON, so text appears in quotes here too. An event without one
        // gives empty brackets.
        out.push_back(e["bridge"].get<std::string>() + " " + e["class"].get<std::string>() + "." +
                      e["method"].get<std::string>() + "(" +
                      (e.contains("arg") ? e["arg"].dump() : "") + ")");
    }
    return out;
}

// Every fifth request over the program reaches the host, whatever bridge there is; the
// others only count, and call, write and trace nothing.
TEST_F(HostBridgeTest, EveryFifthCutAdReachesTheHost) {
    // One kind of bridge and what every fifth request must do with it. `install` hands back a
    // second function, which keeps the bridge alive and lists its calls, so that the loop below
    // need not know the bridge's type.
    struct Case {
        const char* bridge;
        // Installs the bridge; gives what has reached it so far.
        std::function<std::function<Lines()>()> install;
        game::HostAnswer fifthAnswer;  // what every fifth request gives
        Lines fifthConsole;            // and writes
        std::string hostCall;          // what it passes to the bridge ("": none)
        std::string traced;            // its trace event
    };
    // The operation passes the number 1, so it has to go with the int signature.
    const std::string androidCall = fragment + ".showCutAds(1) " + intSignature;
    const Case cases[] = {
        {"android answering",
         [this]() -> std::function<Lines()> {
             auto bridge = installAndroid();
             bridge->answer("showCutAds", "shown");
             return [bridge] { return callsOf(*bridge); };
         },
         "shown", Lines{"ret:\tshown"}, androidCall, "android " + fragment + ".showCutAds(1)"},
        {"android failing",
         [this]() -> std::function<Lines()> {
             auto bridge = installAndroid();
             // A failing host still counts as asked: the answer turns into "not" and the error
             // goes to the console.
             bridge->fail("showCutAds", "E1");
             return [bridge] { return callsOf(*bridge); };
         },
         "not", Lines{"android bridge error:\tE1"}, androidCall,
         "android " + fragment + ".showCutAds(1)"},
        {"ios",
         [this]() -> std::function<Lines()> {
             auto bridge = installIos();
             return [bridge] { return callsOf(*bridge); };
         },
         std::nullopt, Lines{}, "AppController.showcut()", "ios AppController.showcut()"},
        // Silently: the trace alone says that the host would have been called.
        {"none", []() -> std::function<Lines()> { return [] { return Lines{}; }; }, std::nullopt,
         Lines{}, "", "none " + fragment + ".showCutAds(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bridge);
        host::Bridges::removeAll();
        // The count is reset along with the bridges, so that every case begins with request 1.
        game::resetCutNumForTests();
        auto calls = c.install();
        for (int i = 1; i <= 10; ++i) {
            // Console and trace are captured afresh for each request, so they show that request
            // alone, while `calls()` keeps adding up over all ten.
            testsupport::ConsoleCapture console;
            testsupport::TraceCapture trace;
            const bool fifth = i % 5 == 0;
            EXPECT_EQ(game::showCutAds(), fifth ? c.fifthAnswer : std::nullopt) << "request " << i;
            // The count goes back to 0 on the fifth request. After request 7 it is 2.
            EXPECT_EQ(game::cutNum(), i % 5) << "request " << i;
            EXPECT_EQ(console.lines, fifth ? c.fifthConsole : Lines{}) << "request " << i;
            EXPECT_EQ(tracedCalls(trace), fifth ? Lines{c.traced} : Lines{}) << "request " << i;
            // As many copies of the call as there were fifth requests: none up to request 4, one
            // for 5 to 9, two at 10.
            const Lines reached = c.hostCall.empty() ? Lines{} : Lines(i / 5, c.hostCall);
            EXPECT_EQ(calls(), reached) << "request " << i;
        }
    }
}

// ---- Without any bridge ------------------------------------------------------------------

TEST_F(HostBridgeTest, WithoutABridgeEachOperationGivesItsDefault) {
    // Fixed so that the results do not depend on the machine that runs the tests.
    engine::Application::setPlatformName("linux");
    struct Case {
        const char* operation;
        std::function<game::HostAnswer()> run;
        // No answer and an empty answer are different things: `getImei` gives nothing at all,
        // `myLog` gives a text of length 0.
        game::HostAnswer answer;
        Lines console;
    };
    // The console line most operations write. The cases with an empty list have to stay silent.
    auto missing = [](const std::string& cls, const std::string& method) {
        return Lines{"no host bridge: " + cls + "." + method};
    };
    const Case cases[] = {
        {"showSystemMessage",
         [] { return game::showSystemMessage("hello"); },
         std::nullopt,
         {"当前设备非ios或者android"}},
        {"getImei", [] { return game::getImei(); }, std::nullopt, {}},
        {"getisAds", [] { return game::getisAds(); }, "not", missing(gameActivity, "getIsShowAds")},
        {"getScores", [] { return game::getScores(4); }, "0", missing(fragment, "getScores")},
        {"onEvent", [] { return game::onEvent("e"); }, std::nullopt, missing(fragment, "onEvent")},
        {"showJifen", [] { return game::showJifen(); }, "not", missing(fragment, "showJifen")},
        {"castJifen", [] { return game::castJifen(2); }, "not", missing(fragment, "castJifen")},
        {"handleAction", [] { return game::handleAction(); }, "not",
         missing(fragment, "handleAction")},
        {"shareToSocial", [] { return game::shareToSocial("s"); }, std::nullopt, {}},
        {"shareToSocialSimple", [] { return game::shareToSocialSimple("s"); }, std::nullopt, {}},
        {"rate", [] { return game::rate(); }, "not", missing(fragment, "rate")},
        {"showRank", [] { return game::showRank(); }, "not", missing(fragment, "showRank")},
        {"showFeedBack", [] { return game::showFeedBack(); }, "not", {}},
        {"setScores", [] { return game::setScores(3); }, "not", missing(fragment, "setScores")},
        {"showMore", [] { return game::showMore(3); }, "not", missing(fragment, "showMore")},
        {"showBanner", [] { return game::showBanner(); }, "not", missing(fragment, "showBanner")},
        {"hideBanner", [] { return game::hideBanner(); }, "not", missing(fragment, "hideBanner")},
        {"downLoadMashang", [] { return game::downLoadMashang(); }, "not",
         missing(fragment, "downLoadMaShang")},
        {"vibrate", [] { return game::vibrate(200); }, std::nullopt,
         missing(gameActivity, "Vibrate")},
        {"registerPointsCallback",
         [] {
             // Returns nothing itself, so an empty answer is supplied to let it fit the table.
             game::registerPointsCallback();
             return game::HostAnswer();
         },
         std::nullopt, missing(fragment, "setJifenCallBack")},
        // The host's log falls back to the console.
        {"myLog", [] { return game::myLog("log line"); }, "", {"log line"}},
        {"getPath", [] { return game::getPath(); }, "", {}},
        {"getServer",
         [] {
             game::getServer();
             return game::HostAnswer();
         },
         std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        testsupport::ConsoleCapture console;
        testsupport::TraceCapture trace;
        EXPECT_EQ(c.run(), c.answer);
        EXPECT_EQ(console.lines, c.console);
        // Every one would have called the host: recorded as a call without a bridge.
        auto events = trace.of("host");
        // Exactly one event for each operation, including those that write nothing to the console;
        // for these the trace is the only sign of the attempt.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["bridge"], "none");
    }
}

// The platform name decides here, not the bridge: even "ios" quits directly and leaves no host
// event.
TEST_F(HostBridgeTest, ExitEndsTheGameAtOnceOffAndroid) {
    for (const char* platform : {"linux", "ios", "mac"}) {
        SCOPED_TRACE(platform);
        // The request to quit stays set once made. Without the reset the second platform would
        // pass on the strength of the first.
        engine::Application::resetQuit();
        engine::Application::setPlatformName(platform);
        testsupport::ConsoleCapture console;
        testsupport::TraceCapture trace;
        EXPECT_EQ(game::exit(), std::nullopt);
        EXPECT_TRUE(engine::Application::quitRequested());
        EXPECT_TRUE(console.lines.empty());
        EXPECT_TRUE(trace.of("host").empty());
    }
}

TEST_F(HostBridgeTest, ExitOnAndroidAsksTheHostAndDoesNotQuit) {
    // From here on the game only asks. The last check of the test covers both calls below, so a
    // missing bridge must not lead to a direct quit either.
    engine::Application::setPlatformName("android");
    {
        testsupport::ConsoleCapture console;
        EXPECT_EQ(game::exit(), std::nullopt);
        EXPECT_EQ(console.lines, Lines{"no host bridge: " + fragment + ".exit"});
    }
    auto bridge = installAndroid();
    bridge->answer("exit", "asked");
    EXPECT_EQ(game::exit(), "asked");
    ASSERT_EQ(bridge->calls().size(), 1u);
    // The argument is the question whether to leave the game, which goes to the host as text.
    EXPECT_EQ(bridge->calls()[0].arg.text(), "是否退出游戏？");
    EXPECT_EQ(bridge->calls()[0].signature, textSignature);
    EXPECT_FALSE(engine::Application::quitRequested());
}

// ---- iOS ---------------------------------------------------------------------------------

TEST_F(HostBridgeTest, IosSharingCallsShareWithoutTheText) {
    auto bridge = installIos();
    EXPECT_EQ(game::shareToSocialSimple("my best is 12"), std::nullopt);
    EXPECT_EQ(game::shareToSocial("my best is 12"), std::nullopt);
    ASSERT_EQ(bridge->calls().size(), 2u);
    for (const auto& call : bridge->calls()) {
        EXPECT_EQ(call.className, "AppController");
        EXPECT_EQ(call.selector, "share");
        // No dictionary at all, rather than an empty one; the text of the caller is dropped for
        // both operations.
        EXPECT_EQ(call.args, std::nullopt);
    }
}

TEST_F(HostBridgeTest, IosToastPassesOnlyTheContent) {
    auto bridge = installIos();
    testsupport::ConsoleCapture console;
    EXPECT_EQ(game::showSystemMessage("名字太长"), std::nullopt);
    ASSERT_EQ(bridge->calls().size(), 1u);
    EXPECT_EQ(bridge->calls()[0].selector, "showToast");
    // Compared as a whole, so any additional key would fail the test.
    EXPECT_EQ(bridge->calls()[0].args, (IosDictionary{{"content", "名字太长"}}));
    // The iOS answer is not looked at.
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(HostBridgeTest, IosImeiIsTheImeiField) {
    auto bridge = installIos();
    // The second field is there to show that only `imei` is picked out of the answer.
    bridge->answer("getImei", {{"imei", "ABC-123"}, {"other", "x"}});
    testsupport::ConsoleCapture console;
    EXPECT_EQ(game::getImei(), "ABC-123");
    EXPECT_EQ(console.lines, Lines{"ret:\tABC-123"});
    ASSERT_EQ(bridge->calls().size(), 1u);
    EXPECT_EQ(bridge->calls()[0].args, std::nullopt);

    // A successful answer without the field gives no value, just as the failure below does; the
    // failure is told apart by its console line.
    bridge->answer("getImei", {{"other", "x"}});
    EXPECT_EQ(game::getImei(), std::nullopt);
    bridge->fail("getImei", "no device");
    // Drops what the earlier calls wrote, so that the comparison sees the failure alone.
    console.lines.clear();
    EXPECT_EQ(game::getImei(), std::nullopt);
    EXPECT_EQ(console.lines, Lines{"ios bridge error:\tno device"});
}

TEST_F(HostBridgeTest, IosFeedBackGivesTheAnswerOrNot) {
    auto bridge = installIos();
    // The answer is a plain text here instead of a dictionary, and it is handed on as it is.
    bridge->answerText("showFeedBack", "thanks");
    EXPECT_EQ(game::showFeedBack(), "thanks");
    bridge->fail("showFeedBack", "selector not found");
    // Captured only now, so nothing the successful call may have written gets in the way.
    testsupport::ConsoleCapture console;
    EXPECT_EQ(game::showFeedBack(), "not");
    EXPECT_EQ(console.lines, Lines{"ios bridge error:\tselector not found"});
}

TEST_F(HostBridgeTest, AndroidOnlyOperationsOnIosSayTheBridgeIsMissing) {
    auto bridge = installIos();
    testsupport::ConsoleCapture console;
    // An iOS bridge is no help to these operations: the answers and lines are the same as with no
    // bridge, and nothing is sent to it.
    EXPECT_EQ(game::getisAds(), "not");
    EXPECT_EQ(game::getScores(1), "0");
    EXPECT_EQ(console.lines, (Lines{"no host bridge: " + gameActivity + ".getIsShowAds",
                                    "no host bridge: " + fragment + ".getScores"}));
    EXPECT_TRUE(bridge->calls().empty());
}

// ---- Android -----------------------------------------------------------------------------

TEST_F(HostBridgeTest, VibratePassesTheDurationAsText) {
    auto bridge = installAndroid();
    testsupport::TraceCapture trace;
    // The duration goes in as a number and has to arrive as the text "200". Kind of argument and
    // signature must agree, since JNI finds a method by its signature.
    game::vibrate(200);
    ASSERT_EQ(bridge->calls().size(), 1u);
    const auto& call = bridge->calls()[0];
    EXPECT_EQ(call.className, gameActivity);
    EXPECT_EQ(call.method, "Vibrate");
    EXPECT_EQ(call.arg.kind(), AndroidArg::Kind::text);
    EXPECT_EQ(call.arg.text(), "200");
    EXPECT_EQ(call.signature, textSignature);
    auto events = trace.of("host");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["bridge"], "android");
    EXPECT_EQ(events[0]["class"], gameActivity);
    EXPECT_EQ(events[0]["method"], "Vibrate");
    // The trace keeps the text too, not the number 200.
    EXPECT_EQ(events[0]["arg"], "200");
}

TEST_F(HostBridgeTest, AndroidFailuresGiveEachOperationsFallback) {
    auto bridge = installAndroid();
    // The answer to every method that has no script of its own: not successful, no result, error
    // E9.
    bridge->setDefault({false, "", "E9"});
    struct Case {
        const char* operation;
        std::function<game::HostAnswer()> run;
        game::HostAnswer answer;
    };
    // Some fallbacks differ from those without a bridge: sharing gives "not" here and nothing
    // there, and `myLog` gives nothing here and an empty text there.
    const Case cases[] = {
        {"showSystemMessage", [] { return game::showSystemMessage("m"); }, std::nullopt},
        {"shareToSocialSimple", [] { return game::shareToSocialSimple("s"); }, "not"},
        {"shareToSocial", [] { return game::shareToSocial("s"); }, "not"},
        {"showFeedBack", [] { return game::showFeedBack(); }, "not"},
        {"getScores", [] { return game::getScores(1); }, "0"},
        {"onEvent", [] { return game::onEvent("e"); }, std::nullopt},
        {"myLog", [] { return game::myLog("x"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        testsupport::ConsoleCapture console;
        EXPECT_EQ(c.run(), c.answer);
        // One line each, also for `myLog`: when the host's log itself fails, the error goes to the
        // console and is not sent to that log again.
        EXPECT_EQ(console.lines, Lines{"android bridge error:\tE9"});
    }
}

TEST_F(HostBridgeTest, StartUpCallsTellTheHostLog) {
    auto bridge = installAndroid();
    bridge->answer("getGamePath", "/data/game");
    bridge->answer("getGameServer", "rank.example");
    EXPECT_EQ(game::getPath(), "/data/game");
    game::getServer();
    // Two calls for each operation: the request itself, followed by a `myLog` that passes the
    // result on to the host's log.
    ASSERT_EQ(bridge->calls().size(), 4u);
    EXPECT_EQ(bridge->calls()[0].method, "getGamePath");
    EXPECT_EQ(bridge->calls()[0].arg.number(), 1);
    EXPECT_EQ(bridge->calls()[0].signature, intSignature);
    EXPECT_EQ(bridge->calls()[1].method, "myLog");
    EXPECT_EQ(bridge->calls()[1].arg.text(), "ret:\t/data/game");
    EXPECT_EQ(bridge->calls()[2].method, "getGameServer");
    EXPECT_EQ(bridge->calls()[3].arg.text(), "serverAddress:rank.example");

    // Starts the list of calls afresh, so the indexes below count from the failing request.
    bridge->clearCalls();
    // Only this method fails. `myLog` still works, so the error reaches the host's log and not the
    // console.
    bridge->fail("getGamePath", "E2");
    EXPECT_EQ(game::getPath(), std::nullopt);
    ASSERT_EQ(bridge->calls().size(), 2u);
    EXPECT_EQ(bridge->calls()[1].arg.text(), "android bridge error:\tE2");
}

TEST_F(HostBridgeTest, ThePointsCallbackReachesTheHandlerOnlyWhenFilled) {
    auto bridge = installAndroid();
    game::registerPointsCallback();
    ASSERT_EQ(bridge->calls().size(), 1u);
    const auto& call = bridge->calls()[0];
    EXPECT_EQ(call.className, fragment);
    EXPECT_EQ(call.method, "setJifenCallBack");
    // The argument is a function, yet the signature is the int one, so what crosses to the host is
    // a handle to call back with.
    EXPECT_EQ(call.arg.kind(), AndroidArg::Kind::function);
    EXPECT_EQ(call.signature, intSignature);

    // Nothing fills the handler: a callback from the host does nothing.
    testsupport::ConsoleCapture console;
    // The call succeeds although the handler is empty. The callback has to check for that first,
    // as calling an empty `std::function` throws.
    EXPECT_TRUE(host::GameFunctions::call(call.handle, "100"));
    EXPECT_TRUE(console.lines.empty());

    std::vector<std::string> received;
    // Filled only after registration: the callback looks the handler up at each call, so it need
    // not exist when the host is told. It refers to a local here, and TearDown empties it again.
    game::handlerJifen = [&](const std::string& result) { received.push_back(result); };
    // The same handle works a second time, and the text arrives unchanged, Chinese characters
    // included.
    host::GameFunctions::call(call.handle, "积分 100");
    EXPECT_EQ(received, Lines{"积分 100"});
}

}  // namespace
