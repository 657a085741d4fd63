// The JNI bridge inside a real JVM, against test doubles of the host classes
// (tests/host/java): texts both ways, result types, every failure path, and the host calling
// a game function back through its handle.
#include "TestJvm.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "game/HostBridge.h"
#include "host/Bridges.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using host::AndroidArg;
using host::AndroidResult;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The descriptors tell the bridge which overload to look up and how to convert the argument and
// the result, so each must fit the Java method exactly.
const std::string textSignature = "(Ljava/lang/String;)Ljava/lang/String;";
const std::string intSignature = "(I)Ljava/lang/String;";
const std::string fragment = "com.brask.game.GameFragmentActivity";
const std::string hostLog = "com.brask.game.HostLog";

// Runs the bridge against Java doubles in a live JVM. The doubles keep their records and armed
// failures in Java, where they outlast a fixture object, so SetUp must clean them before each
// test. The HostLog class is the remote control: its methods arm failures, hand over the recorded
// calls and fire callbacks, and they are reached through the bridge under test itself.
class JniAndroidBridgeTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        bridge_ = hosttest::testJniBridge();
        ASSERT_NE(hosttest::testJvm(), nullptr);
        // Without the registered native callback the doubles could not reach a game function, and
        // the handle tests would fail for the wrong reason.
        ASSERT_TRUE(bridge_->callbacksRegistered());
        // A failure armed by an earlier test would make that host method throw here too.
        callLog("clearFailures");
        // Taking the record empties it; the result is dropped, as only the emptying matters.
        callLog("take");
    }
    void TearDown() override {
        host::Bridges::removeAll();
        EngineTest::TearDown();
    }

    // A call of the doubles' own HostLog class, straight through the bridge.
    AndroidResult callLog(const std::string& method, const std::string& text = "") {
        // The fixed descriptor means that a method called this way must take one String and return
        // a String. The call does not depend on a bridge being installed in host::Bridges.
        return bridge_->callStaticMethod(hostLog, method, AndroidArg::ofText(text), textSignature);
    }
    // The host calls recorded since the last take, one a line.
    std::string takeCalls() {
        AndroidResult taken = callLog("take");
        // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function that
        // returns void.
        EXPECT_TRUE(taken.ok) << taken.error;
        return taken.value;
    }

    std::shared_ptr<host::JniAndroidBridge> bridge_;
};

TEST_F(JniAndroidBridgeTest, TextsReachJavaWithEveryCharacter) {
    struct Case {
        std::string text;
        std::string javaSees;  // UTF-16 length, code points, each code point
    };
    // Each expected text is the UTF-16 length, the number of code points and then the points in
    // hex. The emoji U+1F600 has length 2 but counts as one point. The emoji and the inner zero
    // character are also where JNI's modified UTF-8 differs from standard UTF-8, so those rows
    // catch a conversion that confuses the two.
    const Case cases[] = {
        {"", "0 0"},
        {"abc", "3 3 61 62 63"},
        {"中文", "2 2 4e2d 6587"},
        {"😀", "2 1 1f600"},  // outside the BMP: a surrogate pair in Java
        {std::string("a\0b", 3), "3 3 61 0 62"},
        {"x\xff", "2 2 78 fffd"},  // not UTF-8: replaced, never passed on raw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AndroidResult r = callLog("describe", c.text);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, c.javaSees);
    }
}

TEST_F(JniAndroidBridgeTest, TextsComeBackFromJavaWhole) {
    AndroidResult r = callLog("madeInJava");
    ASSERT_TRUE(r.ok) << r.error;
    // The length is given because the text holds a zero character, where a plain C string would
    // end. sizeof counts the inner zero and the closing one, hence the minus 1.
    EXPECT_EQ(r.value, std::string("中文 😀 a\0b", sizeof("中文 😀 a\0b") - 1));
}

TEST_F(JniAndroidBridgeTest, ResultTypes) {
    struct Case {
        std::string method;
        std::string signature;
        AndroidArg arg;
        std::string value;
    };
    // Every result arrives as text. An int is written in decimal, so 21 doubled gives "42"; a
    // boolean is written as a word, so -3 gives "false". A null String and a void result both give
    // "" with ok set, so the value alone can't tell them apart.
    const Case cases[] = {
        {"nullAnswer", textSignature, AndroidArg::ofText("x"), ""},
        {"number", "(I)I", AndroidArg::ofNumber(21), "42"},
        {"positive", "(I)Z", AndroidArg::ofNumber(-3), "false"},
        {"nothing", "(I)V", AndroidArg::ofNumber(1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        AndroidResult r = bridge_->callStaticMethod(hostLog, c.method, c.arg, c.signature);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, c.value);
    }
}

TEST_F(JniAndroidBridgeTest, FailuresAreReportedAndLeaveNothingPending) {
    // Only the last row calls showToast; the other rows fail before any Java method runs.
    callLog("failOn", "showToast");
    struct Case {
        std::string className;
        std::string method;
        AndroidArg arg;
        std::string signature;
        std::string error;  // a part of the failure code
    };
    // The rows fail at different stages: finding the class, finding the method by name and
    // descriptor, fitting the argument to the descriptor, reading the descriptor, and running the
    // method. "[B" is a byte array, a result type the bridge does not convert, and "exit" is no
    // descriptor at all.
    const Case cases[] = {
        {"com.brask.game.NoSuchActivity", "exit", AndroidArg::ofText("x"), textSignature,
         "class not found: com.brask.game.NoSuchActivity"},
        {fragment, "noSuchMethod", AndroidArg::ofText("x"), textSignature,
         "method not found: com.brask.game.GameFragmentActivity.noSuchMethod"},
        // exit takes a String, not an int.
        {fragment, "exit", AndroidArg::ofNumber(1), intSignature, "method not found"},
        {fragment, "exit", AndroidArg::ofNumber(1), textSignature, "argument does not fit"},
        {fragment, "exit", AndroidArg::ofText("x"), "(Ljava/lang/String;)[B",
         "unsupported signature"},
        {fragment, "exit", AndroidArg::ofText("x"), "exit", "unsupported signature"},
        {fragment, "showToast", AndroidArg::ofText("x"), textSignature,
         "java.lang.IllegalStateException: host refused showToast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.signature);
        AndroidResult r = bridge_->callStaticMethod(c.className, c.method, c.arg, c.signature);
        EXPECT_FALSE(r.ok);
        // A part is enough, so the bridge may add detail around the text without breaking the
        // test.
        EXPECT_THAT(r.error, HasSubstr(c.error));
        // The JVM is usable at once: nothing was left pending (-Xcheck:jni would abort).
        AndroidResult next = callLog("describe", "ok");
        EXPECT_TRUE(next.ok) << next.error;
    }
}

TEST_F(JniAndroidBridgeTest, CallsFromAnotherThreadAttachIt) {
    AndroidResult r;
    // A thread the JVM did not create must be attached before it can use JNI, and the bridge has
    // to do that by itself. The thread writes r and the test reads it only after join, so the two
    // never touch it at once.
    std::thread other([&] { r = callLog("describe", "线程"); });
    other.join();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "2 2 7ebf 7a0b");
}

TEST_F(JniAndroidBridgeTest, AnUnknownHandleFromTheHostIsSaidAndIgnored) {
    testsupport::ConsoleCapture console;
    // The double passes this number back as a handle. The call still succeeds, so an unknown
    // handle raises no exception in Java; it leaves only the console line.
    AndroidResult r =
        bridge_->callStaticMethod(hostLog, "callBack", AndroidArg::ofNumber(987654), intSignature);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(console.contains("host called an unknown game function: handle 987654"));
}

// ---- The game's host operations through the real JVM ----------------------------------

class JniHostOperationsTest : public JniAndroidBridgeTest {
protected:
    void SetUp() override {
        JniAndroidBridgeTest::SetUp();
        // The platform name is kept outside the fixture, so the old one is put back at the end for
        // tests that run later in this process.
        savedPlatform_ = engine::Application::platformName();
        engine::Application::setPlatformName("android");
        host::Bridges::installAndroid(bridge_);
        game::resetCutNumForTests();
        game::handlerJifen = nullptr;
    }
    void TearDown() override {
        // Tests put lambdas here that capture their local variables by reference; once the test
        // has ended, such a handler must not be called again.
        game::handlerJifen = nullptr;
        engine::Application::setPlatformName(savedPlatform_);
        JniAndroidBridgeTest::TearDown();
    }
    std::string savedPlatform_;
};

// Only every fifth cut-ad call reaches the host. From a fresh count the first four are swallowed
// and the fifth answer is returned. Five calls also bring the count back to where it began, so the
// helper can be used again without a reset.
game::HostAnswer fiveCutAds() {
    game::HostAnswer last;
    for (int i = 0; i < 5; ++i) last = game::showCutAds();
    return last;
}

TEST_F(JniHostOperationsTest, EveryOperationCallsItsHostMethod) {
    struct Case {
        const char* operation;
        std::function<game::HostAnswer()> run;
        std::string calls;  // as the doubles record them: Class.method(argument)
        game::HostAnswer answer;
        std::vector<std::string> console;  // empty: just the "ret:" line of the answer
    };
    // The doubles answer with "method:argument", so the answer proves which host method got which
    // value: castJifen(30) gives "castJifen:30". The record shows texts in quotes and numbers
    // bare. Names can differ between game and host, as with showSystemMessage and showToast, and
    // getImei, getIsShowAds and Vibrate belong to GameActivity, not to the fragment class.
    const Case cases[] = {
        {"exit",
         [] { return game::exit(); },
         "GameFragmentActivity.exit(\"是否退出游戏？\")",
         "exit:是否退出游戏？",
         {}},
        {"showSystemMessage",
         [] { return game::showSystemMessage("你好"); },
         "GameFragmentActivity.showToast(\"你好\")",
         "showToast:你好",
         {}},
        {"getImei", [] { return game::getImei(); }, "GameActivity.getImei(\"\")", "getImei:", {}},
        {"getisAds",
         [] { return game::getisAds(); },
         "GameActivity.getIsShowAds(\"\")",
         "getIsShowAds:",
         {}},
        {"onEvent",
         [] { return game::onEvent("start"); },
         "GameFragmentActivity.onEvent(\"start\")",
         "onEvent:start",
         {}},
        {"showJifen",
         [] { return game::showJifen(); },
         "GameFragmentActivity.showJifen(1)",
         "showJifen:1",
         {}},
        {"castJifen",
         [] { return game::castJifen(30); },
         "GameFragmentActivity.castJifen(30)",
         "castJifen:30",
         {}},
        {"getScores",
         [] { return game::getScores(7); },
         "GameFragmentActivity.getScores(7)",
         "getScores:7",
         {}},
        {"handleAction",
         [] { return game::handleAction(); },
         "GameFragmentActivity.handleAction(1)",
         "handleAction:1",
         {}},
        {"showCutAds", fiveCutAds, "GameFragmentActivity.showCutAds(1)", "showCutAds:1", {}},
        {"shareToSocial",
         [] { return game::shareToSocial("最高分 12"); },
         "GameFragmentActivity.share(\"最高分 12\")",
         "share:最高分 12",
         {}},
        {"shareToSocialSimple",
         [] { return game::shareToSocialSimple("12"); },
         "GameFragmentActivity.shareSimple(\"12\")",
         "shareSimple:12",
         {}},
        {"rate", [] { return game::rate(); }, "GameFragmentActivity.rate(1)", "rate:1", {}},
        {"showRank",
         [] { return game::showRank(); },
         "GameFragmentActivity.showRank(1)",
         "showRank:1",
         {}},
        {"showFeedBack",
         [] { return game::showFeedBack(); },
         "GameFragmentActivity.showFeedBack(1)",
         "showFeedBack:1",
         {}},
        {"setScores",
         [] { return game::setScores(99); },
         "GameFragmentActivity.setScores(99)",
         "setScores:99",
         {}},
        {"showMore",
         [] { return game::showMore(5); },
         "GameFragmentActivity.showMore(5)",
         "showMore:5",
         {}},
        {"showBanner",
         [] { return game::showBanner(); },
         "GameFragmentActivity.showBanner(0)",
         "showBanner:0",
         {}},
        {"hideBanner",
         [] { return game::hideBanner(); },
         "GameFragmentActivity.hideBanner(0)",
         "hideBanner:0",
         {}},
        {"downLoadMashang",
         [] { return game::downLoadMashang(); },
         "GameFragmentActivity.downLoadMaShang(1)",
         "downLoadMaShang:1",
         {}},
        // The duration goes as text.
        {"vibrate",
         [] { return game::vibrate(200); },
         "GameActivity.Vibrate(\"200\")",
         "Vibrate:200",
         {}},
        {"myLog",
         [] { return game::myLog("日志"); },
         "GameFragmentActivity.myLog(\"日志\")",
         "myLog:日志",
         {}},
        // The start-up calls tell the host's log what they got.
        {"getPath",
         [] { return game::getPath(); },
         "GameFragmentActivity.getGamePath(1)\n"
         "GameFragmentActivity.myLog(\"ret:\tgetGamePath:1\")",
         "getGamePath:1",
         {"ret:\tmyLog:ret:\tgetGamePath:1"}},
        {"getServer",
         [] {
             // The operation's result is not used here; an empty answer fills the table's shape,
             // and the row is judged by the recorded calls and the console.
             game::getServer();
             return game::HostAnswer();
         },
         "GameFragmentActivity.getGameServer(1)\n"
         "GameFragmentActivity.myLog(\"serverAddress:getGameServer:1\")",
         std::nullopt,
         {"ret:\tmyLog:serverAddress:getGameServer:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        testsupport::ConsoleCapture console;
        EXPECT_EQ(c.run(), c.answer);
        // Must follow the run and happen once for each row: taking empties the record, so the next
        // row sees only its own calls.
        EXPECT_EQ(takeCalls(), c.calls);
        std::vector<std::string> lines = c.console;
        // For exit this builds "ret:\texit:是否退出游戏？". The two start-up rows list their line
        // themselves, because they send what they got through myLog, and the only console line is
        // the answer to that myLog call.
        if (lines.empty()) lines.push_back("ret:\t" + c.answer.value_or(""));
        EXPECT_EQ(console.lines, lines);
    }
}

TEST_F(JniHostOperationsTest, AHostExceptionGivesTheFailureLineAndTheDefault) {
    struct Case {
        const char* operation;
        std::string hostMethod;  // made to throw
        std::function<game::HostAnswer()> run;
        game::HostAnswer fallback;
    };
    // What the game gets when the host throws depends on the operation: "not" or "0" where it has
    // a default, and no answer at all for the rest.
    const Case cases[] = {
        {"getisAds", "getIsShowAds", [] { return game::getisAds(); }, "not"},
        {"getScores", "getScores", [] { return game::getScores(3); }, "0"},
        {"showFeedBack", "showFeedBack", [] { return game::showFeedBack(); }, "not"},
        {"showCutAds", "showCutAds", fiveCutAds, "not"},
        {"shareToSocialSimple", "shareSimple", [] { return game::shareToSocialSimple("9"); },
         "not"},
        {"showSystemMessage", "showToast", [] { return game::showSystemMessage("m"); },
         std::nullopt},
        {"getImei", "getImei", [] { return game::getImei(); }, std::nullopt},
        {"vibrate", "Vibrate", [] { return game::vibrate(5); }, std::nullopt},
        {"exit", "exit", [] { return game::exit(); }, std::nullopt},
        {"myLog", "myLog", [] { return game::myLog("x"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Clears the failure armed by the row before, so just this row's host method throws.
        callLog("clearFailures");
        callLog("failOn", c.hostMethod);
        testsupport::ConsoleCapture console;
        EXPECT_EQ(c.run(), c.fallback);
        // The whole list is compared, so a failure gives exactly one line, even for showCutAds,
        // where only the fifth of the five calls gets to the host.
        EXPECT_EQ(console.lines, std::vector<std::string>{
                                     "android bridge error:\tjava.lang.IllegalStateException: "
                                     "host refused " +
                                     c.hostMethod});
    }
}

TEST_F(JniHostOperationsTest, AFailedPathQueryIsToldToTheHostLog) {
    callLog("failOn", "getGamePath");
    EXPECT_EQ(game::getPath(), std::nullopt);
    // The refused call is in the record too, as the double notes a call before it throws. Only
    // getGamePath is armed, so the myLog call that carries the failure line gets through.
    EXPECT_EQ(
        takeCalls(),
        "GameFragmentActivity.getGamePath(1)\n"
        "GameFragmentActivity.myLog(\"android bridge error:\tjava.lang.IllegalStateException: "
        "host refused getGamePath\")");
}

TEST_F(JniHostOperationsTest, TheHostCallsThePointsCallbackBackThroughItsHandle) {
    game::registerPointsCallback();
    // The number depends on how many handles this process has issued so far, so the pattern
    // accepts any digits.
    EXPECT_THAT(takeCalls(), MatchesRegex("GameFragmentActivity\\.setJifenCallBack\\([0-9]+\\)"));

    std::vector<std::string> reports;
    // Set before the first firing, so the comparison at the end also proves that the two earlier
    // firings reported nothing.
    engine::Director::get().setErrorReport(
        [&](const std::string& message, const std::string&) { reports.push_back(message); });
    {
        // Nothing fills the handler: the callback arrives and does nothing.
        testsupport::ConsoleCapture console;
        // "fired" is the double's answer once its call into the game has returned, so it shows
        // that the callback came back normally.
        EXPECT_EQ(callLog("fireJifen", "积分+10").value, "fired");
        EXPECT_TRUE(console.lines.empty());
    }

    std::vector<std::string> received;
    // The handler is set after registration and takes effect without registering again, so the
    // callback looks it up each time the host calls.
    game::handlerJifen = [&](const std::string& result) { received.push_back(result); };
    EXPECT_EQ(callLog("fireJifen", "积分+10").value, "fired");
    EXPECT_EQ(received, std::vector<std::string>{"积分+10"});

    // A failure in the game's function goes to the error report; the host's call goes on.
    game::handlerJifen = [](const std::string&) { throw std::runtime_error("points broke"); };
    // A C++ exception must not unwind into the JVM's frames. It is stopped on the game's side, and
    // Java goes on to return "fired".
    EXPECT_EQ(callLog("fireJifen", "1").value, "fired");
    EXPECT_EQ(reports, std::vector<std::string>{"points broke"});
}

}  // namespace
