// Shared test helpers: a fresh engine for every test, and the console lines and trace
// events that the code under test wrote.
#pragma once

#include "engine/core/AppDescription.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The description every test program hands the engine before its first test: the game's
// values (name, folders, preference magic, 1136 x 640 design), so that tests below the game
// see the engine as the game runs it. A test that describes another program puts this back.
engine::AppDescription testDescription();

// A fresh, empty folder in the temporary directory, named for `name` and this process, and
// searched for assets from now on (until the next test's fresh asset list). The caller
// removes it when done.
std::filesystem::path makeAssetFolder(const std::string& name);

// Collects console lines while alive.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::vector<std::string> lines;
    bool contains(const std::string& line) const;
};

// Collects trace events while alive.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    std::vector<nlohmann::json> events;
    std::vector<nlohmann::json> of(const std::string& ev) const;
};

// A fresh director, clock, random seed and asset list ("res/") for each test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Advances the simulated clock by `seconds`.
    void advance(double seconds);
    void advanceTo(double seconds);
    // Touch helpers at the current instant.
    void touchDown(int id, double x, double y);
    void touchMove(int id, double x, double y);
    void touchUp(int id, double x, double y);
    void tap(double x, double y);
};

}  // namespace testsupport
