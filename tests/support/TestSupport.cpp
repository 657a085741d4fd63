/*
 * Puts the engine's process-wide state into a known condition around each test and moves its clock
 * by hand. The description is registered during static initialisation; SetUp then resets the
 * director, HTTP client, quit flag, random seed and search paths, and the time and touch helpers
 * drive the director from there. The capture classes install a sink that writes into the object
 * itself and set an empty one when destroyed.
 */
#include "TestSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/net/HttpClient.h"

#include <algorithm>

#include <unistd.h>

namespace testsupport {

engine::AppDescription testDescription() {
    engine::AppDescription d;
    d.title = "Plimzo";
    d.name = "plimzo";
    d.organization = "brask";
    d.application = "plimzo";
    d.preferenceMagic = "plimzo-prefs ";
    d.noDisplayHint = "try the headless runner: plimzo --headless --until 10";
    d.designSize = {1136, 640};
    return d;
}

namespace {
// Before main: tests, and the fixtures' own set-up, may use the engine at once.
const bool described = [] {
    engine::Application::describe(testDescription());
    return true;
}();
}  // namespace

std::filesystem::path makeAssetFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("plimzo-" + name + "-" + std::to_string(::getpid()));
    // A folder left by an earlier call with the same name, or by a process with the same id, would
    // bring old files along.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Assets::addSearchPath(dir.string());
    return dir;
}

ConsoleCapture::ConsoleCapture() {
    // The sink keeps a pointer to this object, so the destructor has to clear it before `lines`
    // goes away.
    engine::Console::setSink([this](std::string_view l) { lines.emplace_back(l); });
}
ConsoleCapture::~ConsoleCapture() {
    engine::Console::setSink({});
}
bool ConsoleCapture::contains(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TraceCapture::TraceCapture() {
    // Each line must be one complete JSON value: parse throws on anything else.
    engine::Trace::setSink(
        [this](const std::string& l) { events.push_back(nlohmann::json::parse(l)); });
}
TraceCapture::~TraceCapture() {
    engine::Trace::setSink({});
}
std::vector<nlohmann::json> TraceCapture::of(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events) {
        if (e.value("ev", "") == ev) out.push_back(e);
    }
    return out;
}

// A derived fixture calls this before its own set-up, since the resets would undo a scene already
// started.
void EngineTest::SetUp() {
    engine::Director::get().reset();
    engine::HttpClient::get().reset();
    engine::Application::resetQuit();
    engine::Random::seed(1);
    engine::Assets::clearSearchPaths();
    engine::Assets::addSearchPath("res/");
}

void EngineTest::TearDown() {
    engine::HttpClient::get().reset();
    engine::Director::get().reset();
}

void EngineTest::advance(double seconds) {
    auto& d = engine::Director::get();
    // Zero seconds is useful too: the clock stays put while work waiting for the present instant
    // is run.
    d.advanceTo(d.now() + engine::toMicros(seconds));
}

void EngineTest::advanceTo(double seconds) {
    engine::Director::get().advanceTo(engine::toMicros(seconds));
}

namespace {
void post(engine::TouchPhase phase, int id, double x, double y) {
    auto& d = engine::Director::get();
    d.postTouches(d.now(), phase, {{id, {x, y}}});
    // Advancing to the present instant delivers the touch before the helper returns, with no time
    // passing.
    d.advanceTo(d.now());
}
}  // namespace

void EngineTest::touchDown(int id, double x, double y) {
    post(engine::TouchPhase::Began, id, x, y);
}
void EngineTest::touchMove(int id, double x, double y) {
    post(engine::TouchPhase::Moved, id, x, y);
}
void EngineTest::touchUp(int id, double x, double y) {
    post(engine::TouchPhase::Ended, id, x, y);
}
void EngineTest::tap(double x, double y) {
    // A new id per tap, counted on across tests, keeps taps apart from each other and from the
    // small ids tests pass by hand.
    static int next = 5000;
    int id = next++;
    touchDown(id, x, y);
    touchUp(id, x, y);
}

}  // namespace testsupport
