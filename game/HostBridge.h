// The game's host operations: each one forwards a request to the host application through
// the host-call mechanism (a static method of an Android host class, or a class method of the
// iOS AppController), writes one console line about it, and gives the host's answer or the
// operation's fixed default. None of them ever throws or stops the game.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace game {

// A host answer, or nothing (no bridge, a failed call, or an answer that is not looked at).
using HostAnswer = std::optional<std::string>;

// ---- Start-up calls and the host log -----------------------------------------------------

// Sends a line to the host's log; without the Android bridge it goes to the console and
// gives "". Nothing when the host call fails.
HostAnswer myLog(const std::string& text);
// The folder the host installed the game in; "" without the Android bridge, nothing when
// the host fails the query.
HostAnswer getPath();
// Asks the host for the service address and logs it; nothing of the game reads it.
void getServer();

// ---- Operations forwarded to the host ------------------------------------------------------

// Leaves the game: on Android the host asks for confirmation and decides; elsewhere the
// game ends at once.
HostAnswer exit();
// A toast; without any bridge a console line says there is no device to show it, and the
// desktop host (when installed) shows it in the window.
HostAnswer showSystemMessage(const std::string& message);
// The device identifier; nothing on failure or without a bridge (silently).
HostAnswer getImei();
// Whether adverts are shown; "not" when the host cannot say.
std::string getisAds();
HostAnswer onEvent(const std::string& event);
std::string showJifen();
std::string castJifen(int value);
// "0" when the host cannot say.
std::string getScores(int value);
std::string handleAction();
// Counts one interstitial request; every fifth one (over all callers) reaches the host.
HostAnswer showCutAds();
// Shares `str`; the desktop host copies it to the clipboard, with a toast saying so.
HostAnswer shareToSocial(const std::string& str);
HostAnswer shareToSocialSimple(const std::string& str);
std::string rate();
std::string showRank();
std::string showFeedBack();
std::string setScores(int scores);
std::string showMore(int scores);
std::string showBanner();
std::string hideBanner();
std::string downLoadMashang();
// Vibrates for `time` (the host receives it as decimal text).
HostAnswer vibrate(int time);

// ---- Interstitial cadence --------------------------------------------------------------------

// Requests counted since the last one that reached the host (0..4).
int cutNum();
// Tests only: start the cadence again as at program start.
void resetCutNumForTests();

// ---- Points callback ---------------------------------------------------------------------

// The game function the host's points callback reaches; empty at start, nothing fills it.
extern std::function<void(const std::string&)> handlerJifen;
// What the host calls back: hands `result` to handlerJifen when it holds a function.
void jifenCallBack(const std::string& result);
// Registers jifenCallBack with the host; called once when the game module is loaded.
void registerPointsCallback();

}  // namespace game
