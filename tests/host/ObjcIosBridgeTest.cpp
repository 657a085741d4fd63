// The Objective-C++ bridge on GNUstep against a test double of AppController
// (tests/host/ios/AppController.m), and the game's iOS host operations through it.
#include "game/HostBridge.h"
#include "host/Bridges.h"
#include "host/ios/ObjcIosBridge.h"
#include "ios/AppControllerLog.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// GNUstep's runtime keeps its class and method tables until the process ends: the leak
// checker is told that they are not the bridge's.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by name. Each line is one suppression, and the text after
    // "leak:" is matched against the function, source file and library names in a leak's stack.
    return "leak:libobjc.so\nleak:libgnustep-base.so\n";
}

namespace {

using host::IosDictionary;
using host::IosResult;
using ::testing::HasSubstr;

// Calls a bridge object directly, without installing it. The AppController double keeps its record
// of calls outside the fixture, so SetUp takes and drops whatever an earlier test left there.
class ObjcIosBridgeTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        appControllerTakeCalls();
    }
    void TearDown() override {
        host::Bridges::removeAll();
        EngineTest::TearDown();
    }
    std::string takeCalls() { return appControllerTakeCalls(); }

    host::ObjcIosBridge bridge_;
};

TEST_F(ObjcIosBridgeTest, AnswersBecomeTexts) {
    struct Case {
        std::string selector;
        IosDictionary answer;
        std::string text;
    };
    // Only a dictionary result fills answer, and text then holds it as key=value pairs. A string
    // or a number comes back in text alone, while nil and void both leave the two empty.
    const Case cases[] = {
        {"getImei", {{"imei", "IOS-IMEI-1"}, {"model", "test"}}, "imei=IOS-IMEI-1, model=test"},
        {"answerText", {}, "from objc"},
        {"answerNumber", {}, "42"},
        {"answerNil", {}, ""},
        {"share", {}, ""},  // returns void
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        IosResult r = bridge_.callClassMethod("AppController", c.selector, std::nullopt);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(r.text, c.text);
    }
}

TEST_F(ObjcIosBridgeTest, ADictionaryGoesAndComesBackWhole) {
    // Covers non-ASCII keys and an empty value, which must come back as an entry and not vanish.
    // The selector is given as "echo"; with a dictionary the bridge calls "echo:", as the record
    // shows.
    IosDictionary args{{"名字", "小明"}, {"score", "12"}, {"empty", ""}};
    IosResult r = bridge_.callClassMethod("AppController", "echo", args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.answer, args);
    EXPECT_EQ(takeCalls(), "echo: {empty=, score=12, 名字=小明}");
}

TEST_F(ObjcIosBridgeTest, FailuresAreReported) {
    struct Case {
        std::string className;
        std::string selector;
        std::optional<IosDictionary> args;
        std::string error;  // a part of the failure code
    };
    // The presence of a dictionary decides which selector is looked up. "share" with one becomes
    // "share:", which is not found; "echo:" without one is found, but it expects an argument that
    // was not given. The last row raises an Objective-C exception, reported as its name and
    // reason.
    const Case cases[] = {
        {"NoSuchController", "share", std::nullopt, "class not found: NoSuchController"},
        {"AppController", "showFeedBack", std::nullopt,
         "selector not found: AppController showFeedBack"},
        // share takes no dictionary: "share:" does not exist.
        {"AppController", "share", IosDictionary{{"a", "b"}}, "selector not found"},
        // echo: needs its dictionary.
        {"AppController", "echo:", std::nullopt, "selector takes other arguments"},
        {"AppController", "explode", std::nullopt, "HostRefused: exploded on purpose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className + " " + c.selector);
        IosResult r = bridge_.callClassMethod(c.className, c.selector, c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_THAT(r.error, HasSubstr(c.error));
        EXPECT_TRUE(r.answer.empty());
    }
    // The runtime is still fine after a raise.
    EXPECT_TRUE(bridge_.callClassMethod("AppController", "share", std::nullopt).ok);
}

// ---- The game's iOS host operations through the real bridge ---------------------------

class ObjcHostOperationsTest : public ObjcIosBridgeTest {
protected:
    // Puts a bridge behind the game's operations, which find it through host::Bridges. The base
    // TearDown removes it again. The cut-ad count starts fresh because the test below counts
    // calls.
    void SetUp() override {
        ObjcIosBridgeTest::SetUp();
        host::Bridges::installIos(std::make_shared<host::ObjcIosBridge>());
        game::resetCutNumForTests();
    }
};

TEST_F(ObjcHostOperationsTest, GetImeiGivesTheImeiField) {
    testsupport::ConsoleCapture console;
    // The host answers with a dictionary of imei and model; the game returns and prints the imei
    // value alone.
    EXPECT_EQ(game::getImei(), "IOS-IMEI-1");
    EXPECT_EQ(takeCalls(), "getImei");
    EXPECT_EQ(console.lines, std::vector<std::string>{"ret:\tIOS-IMEI-1"});
}

TEST_F(ObjcHostOperationsTest, ShowSystemMessagePassesOnlyTheContent) {
    EXPECT_EQ(game::showSystemMessage("你好"), std::nullopt);
    EXPECT_EQ(takeCalls(), "showToast: {content=你好}");
}

TEST_F(ObjcHostOperationsTest, SharingCallsShareWithoutTheText) {
    // Both operations end in the same "share" call, and the text is not passed on, as the record
    // shows no argument.
    EXPECT_EQ(game::shareToSocialSimple("my best: 12"), std::nullopt);
    EXPECT_EQ(game::shareToSocial("my best: 12"), std::nullopt);
    EXPECT_EQ(takeCalls(), "share\nshare");
}

TEST_F(ObjcHostOperationsTest, EveryFifthCutAdReachesShowcut) {
    for (int i = 0; i < 4; ++i) game::showCutAds();
    // Four calls leave no trace in the double, and this take also clears the record before the
    // fifth.
    EXPECT_EQ(takeCalls(), "");
    game::showCutAds();
    EXPECT_EQ(takeCalls(), "showcut");
}

TEST_F(ObjcHostOperationsTest, ShowFeedBackFailsToNot) {
    testsupport::ConsoleCapture console;
    // The double has no such selector, so the call fails: the game gets the default "not" and the
    // console gets one failure line.
    EXPECT_EQ(game::showFeedBack(), "not");
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0],
              "ios bridge error:\tselector not found: AppController showFeedBack");
}

}  // namespace
