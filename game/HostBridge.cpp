/*
 * Turns requests of the game into host calls and their outcomes into a text, a fallback or
 * nothing. Operations without an iOS route pass through androidOnly, those with one that ignore
 * its reply through twoBridge, and both hand a call that was made to androidAnswer, which logs and
 * unwraps it. The rest treat a missing bridge in their own way. Android takes precedence wherever
 * both routes exist. The state kept here is the interstitial counter and the points handler, which
 * the host reaches through jifenCallBack once registerPointsCallback has run.
 */
#include "game/HostBridge.h"

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "host/Bridges.h"
#include "host/HostCall.h"
#include "host/HostLines.h"

#include <string>

namespace game {

using host::AndroidArg;
using host::CallOutcome;
using host::HostCall;
using host::HostLines;

std::function<void(const std::string&)> handlerJifen;

namespace {

// Plain character arrays: a host call made while other files are still being initialised
// must not find these empty.
constexpr char fragmentActivity[] = "com.brask.game.GameFragmentActivity";
constexpr char gameActivity[] = "com.brask.game.GameActivity";
constexpr char appController[] = "AppController";

// One text argument, text result.
constexpr char textSignature[] = "(Ljava/lang/String;)Ljava/lang/String;";
// One integer argument, text result.
constexpr char intSignature[] = "(I)Ljava/lang/String;";

// Stands for a failed call. Operations returning a plain string, getScores aside, give it for a
// missing bridge too, so their callers cannot tell the two cases apart.
constexpr char notAnswer[] = "not";

// Goes 0, 1, 2, 3, 4 and back to 0. It is held in memory for the whole process, so the cadence
// carries on from one run to the next.
int cutCount = 0;

void console(const std::string& line) {
    engine::Console::write(line);
}

// The usual ending of an Android call that was made: the result line and the host's text,
// or the failure line and nothing.
HostAnswer androidAnswer(const host::AndroidCall& call) {
    if (call.outcome == CallOutcome::succeeded) {
        console(HostLines::result(call.value));
        return call.value;
    }
    // Any outcome but success ends here, so callers must sort out noBridge first; otherwise a
    // missing bridge would be logged as a failed call.
    console(HostLines::androidFailure(call.error));
    return std::nullopt;
}

// Operations that exist only on Android: a missing bridge is said in the console.
HostAnswer androidOnly(const std::string& className, const std::string& method,
                       const AndroidArg& arg, const std::string& signature) {
    host::AndroidCall call = HostCall::android(className, method, arg, signature);
    if (call.outcome == CallOutcome::noBridge) {
        console(HostLines::missingBridge(className, method));
        return std::nullopt;
    }
    return androidAnswer(call);
}

// The fallback replaces only a missing answer: an empty text from a call that succeeded is
// returned as it is.
std::string androidOnlyNumber(const std::string& method, int number, const std::string& fallback) {
    return androidOnly(fragmentActivity, method, AndroidArg::ofNumber(number), intSignature)
        .value_or(fallback);
}

// The iOS bridge serves an operation only where Android's is absent.
bool iosRoute() {
    return !host::Bridges::android() && host::Bridges::ios();
}

// Operations on both phones whose iOS answer is not looked at: Android's text, or
// `androidFailure` when that call fails; nothing on iOS and without any bridge.
HostAnswer twoBridge(const std::string& method, const AndroidArg& arg, const std::string& signature,
                     const std::string& iosSelector, const HostAnswer& androidFailure) {
    // The iOS outcome is dropped, so even a failed call gives nothing and writes no line here.
    if (iosRoute()) {
        HostCall::ios(appController, iosSelector);
        return std::nullopt;
    }
    host::AndroidCall call = HostCall::android(fragmentActivity, method, arg, signature);
    // Returning before androidAnswer keeps a missing bridge silent and leaves androidFailure for
    // calls that were made and failed. For showCutAds that means nothing without a bridge, but
    // "not" after a failure.
    if (call.outcome == CallOutcome::noBridge) return std::nullopt;
    HostAnswer answer = androidAnswer(call);
    return answer ? answer : androidFailure;
}

}  // namespace

HostAnswer myLog(const std::string& text) {
    host::AndroidCall call =
        HostCall::android(fragmentActivity, "myLog", AndroidArg::ofText(text), textSignature);
    if (call.outcome == CallOutcome::noBridge) {
        console(text);
        return std::string();
    }
    // A failure of the log call itself goes to the console through androidAnswer, not back into
    // myLog, so it cannot recurse.
    return androidAnswer(call);
}

HostAnswer getPath() {
    host::AndroidCall call =
        HostCall::android(fragmentActivity, "getGamePath", AndroidArg::ofNumber(1), intSignature);
    switch (call.outcome) {
        case CallOutcome::noBridge:
            return std::string();
        case CallOutcome::failed:
            // Reporting through myLog makes a second host call; should that fail as well, its own
            // failure line still reaches the console.
            myLog(HostLines::androidFailure(call.error));
            return std::nullopt;
        case CallOutcome::succeeded:
            myLog(HostLines::result(call.value));
            return call.value;
    }
    // The cases above all return. This line covers a value outside them, where running off the end
    // of the function would be undefined behaviour.
    return std::nullopt;
}

void getServer() {
    host::AndroidCall call =
        HostCall::android(fragmentActivity, "getGameServer", AndroidArg::ofNumber(1), intSignature);
    // The two tests cover failure and success; without a bridge neither holds and the request
    // passes silently.
    if (call.outcome == CallOutcome::failed) myLog(HostLines::androidFailure(call.error));
    if (call.outcome == CallOutcome::succeeded) myLog("serverAddress:" + call.value);
}

HostAnswer exit() {
    // The platform name decides here, not the presence of a bridge: on Android without one,
    // androidOnly logs the missing bridge and the game keeps running.
    if (engine::Application::platformName() != "android") {
        // No host asks for confirmation here: the platform ends the game at once.
        engine::Application::quit();
        return std::nullopt;
    }
    return androidOnly(fragmentActivity, "exit", AndroidArg::ofText("是否退出游戏？"),
                       textSignature);
}

HostAnswer showSystemMessage(const std::string& message) {
    if (iosRoute()) {
        HostCall::ios(appController, "showToast", host::IosDictionary{{"content", message}});
        return std::nullopt;
    }
    host::AndroidCall call = HostCall::android(fragmentActivity, "showToast",
                                               AndroidArg::ofText(message), textSignature);
    if (call.outcome == CallOutcome::noBridge) {
        // The iOS route has already returned, so noBridge here means that neither phone bridge
        // exists. The desktop host is optional too, hence the null test.
        console("当前设备非ios或者android");
        if (host::DesktopHost* desktop = host::Bridges::desktop()) desktop->showToast(message);
        return std::nullopt;
    }
    return androidAnswer(call);
}

HostAnswer getImei() {
    if (iosRoute()) {
        host::IosCall call = HostCall::ios(appController, "getImei");
        if (call.outcome != CallOutcome::succeeded) {
            console(HostLines::iosFailure(call.error));
            return std::nullopt;
        }
        auto imei = call.answer.find("imei");
        // A call that succeeded without an "imei" entry is logged as an empty result, not as a
        // failure, yet the caller gets nothing, just as after a failed call.
        if (imei == call.answer.end()) {
            console(HostLines::result(""));
            return std::nullopt;
        }
        console(HostLines::result(imei->second));
        return imei->second;
    }
    host::AndroidCall call =
        HostCall::android(gameActivity, "getImei", AndroidArg::ofText(""), textSignature);
    if (call.outcome == CallOutcome::noBridge) return std::nullopt;
    return androidAnswer(call);
}

std::string getisAds() {
    return androidOnly(gameActivity, "getIsShowAds", AndroidArg::ofText(""), textSignature)
        .value_or(notAnswer);
}

HostAnswer onEvent(const std::string& event) {
    return androidOnly(fragmentActivity, "onEvent", AndroidArg::ofText(event), textSignature);
}

std::string showJifen() {
    return androidOnlyNumber("showJifen", 1, notAnswer);
}
std::string castJifen(int value) {
    return androidOnlyNumber("castJifen", value, notAnswer);
}
std::string getScores(int value) {
    return androidOnlyNumber("getScores", value, "0");
}
std::string handleAction() {
    return androidOnlyNumber("handleAction", 1, notAnswer);
}

HostAnswer showCutAds() {
    // Only every fifth request over the whole program shows an advert; the others just count.
    if (cutCount < 4) {
        ++cutCount;
        return std::nullopt;
    }
    // Four requests raise the count from 0 to 4 and return early; the fifth finds 4 and gets here.
    // The reset precedes the host call, so a failed call or a missing bridge still uses up the
    // turn, and the next attempt comes five requests later.
    cutCount = 0;
    return twoBridge("showCutAds", AndroidArg::ofNumber(1), intSignature, "showcut", notAnswer);
}

namespace {
// On the desktop the text goes to the clipboard, for the player to paste where they like.
void shareOnDesktop(const std::string& str) {
    // iosRoute is false whenever Android is present, so the second test is needed to keep the
    // desktop copy off Android.
    if (iosRoute() || host::Bridges::android()) return;
    if (host::DesktopHost* desktop = host::Bridges::desktop()) desktop->share(str);
}
}  // namespace

HostAnswer shareToSocial(const std::string& str) {
    // The iOS host shares its own text: the game's is not passed there.
    HostAnswer answer =
        twoBridge("share", AndroidArg::ofText(str), textSignature, "share", notAnswer);
    // Runs whatever the answer was, and returns at once on a phone. On the desktop the answer
    // stays empty even when the text has been handed over.
    shareOnDesktop(str);
    return answer;
}

// Differs from shareToSocial only on Android: both use the same iOS selector and the same desktop
// path.
HostAnswer shareToSocialSimple(const std::string& str) {
    HostAnswer answer =
        twoBridge("shareSimple", AndroidArg::ofText(str), textSignature, "share", notAnswer);
    shareOnDesktop(str);
    return answer;
}

std::string rate() {
    return androidOnlyNumber("rate", 1, notAnswer);
}
std::string showRank() {
    return androidOnlyNumber("showRank", 1, notAnswer);
}

// Does not use twoBridge because the iOS text is wanted here: it is returned to the caller, and
// each way of failing gives "not".
std::string showFeedBack() {
    if (iosRoute()) {
        host::IosCall call = HostCall::ios(appController, "showFeedBack");
        if (call.outcome != CallOutcome::succeeded) {
            console(HostLines::iosFailure(call.error));
            return notAnswer;
        }
        console(HostLines::result(call.text));
        return call.text;
    }
    host::AndroidCall call =
        HostCall::android(fragmentActivity, "showFeedBack", AndroidArg::ofNumber(1), intSignature);
    if (call.outcome == CallOutcome::noBridge) return notAnswer;
    return androidAnswer(call).value_or(notAnswer);
}

std::string setScores(int scores) {
    return androidOnlyNumber("setScores", scores, notAnswer);
}
std::string showMore(int scores) {
    return androidOnlyNumber("showMore", scores, notAnswer);
}
std::string showBanner() {
    return androidOnlyNumber("showBanner", 0, notAnswer);
}
std::string hideBanner() {
    return androidOnlyNumber("hideBanner", 0, notAnswer);
}
std::string downLoadMashang() {
    return androidOnlyNumber("downLoadMaShang", 1, notAnswer);
}

HostAnswer vibrate(int time) {
    return androidOnly(gameActivity, "Vibrate", AndroidArg::ofText(std::to_string(time)),
                       textSignature);
}

int cutNum() {
    return cutCount;
}
void resetCutNumForTests() {
    cutCount = 0;
}

void jifenCallBack(const std::string& result) {
    // Calling an empty std::function throws std::bad_function_call, so a result that arrives with
    // no handler set is dropped.
    if (handlerJifen) handlerJifen(result);
}

// The host is given jifenCallBack, not the handler. Since handlerJifen is looked up at each
// callback, it can be set or replaced after registration.
void registerPointsCallback() {
    androidOnly(fragmentActivity, "setJifenCallBack", AndroidArg::ofFunction(jifenCallBack),
                intSignature);
}

}  // namespace game
