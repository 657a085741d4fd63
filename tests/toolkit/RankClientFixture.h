// A rank client against a real HTTP server on a loopback port: the settings point at it,
// the embedding game gives the identifier the test chooses, and console lines, trace events
// and callbacks are recorded.
#pragma once

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "engine/net/HttpClient.h"
#include "orvendel/EmbeddingGame.h"
#include "orvendel/init.h"
#include "orvendel/rank/GameNet.h"
#include "orvendel/rank/RankSettings.h"

#include <any>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// An embedding game whose host gives `imei`.
class ImeiGame : public orvendel::EmbeddingGame {
public:
    std::optional<std::string> imei;
    int asked = 0;
    std::optional<std::string> getImei() override {
        ++asked;
        return imei;
    }
    void showSystemMessage(const std::string&) override {}
    void showCutAds() override {}
    std::string language() override { return "en"; }
    void playEffect(const std::string&) override {}
    void topToMain() override {}
    std::vector<std::string> loadingFrames() override { return {}; }
};

// One callback call as it arrived.
struct Heard {
    std::any target;
    std::string status;
    orvendel::RankExtras extras;
};

class RankClientTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game = std::make_shared<ImeiGame>();
        game->imei = "358240051111110";
        orvendel::setEmbeddingGame(game);
        orvendel::OrvendelInit("com.example.runner");
        orvendel::rankSettings() = orvendel::RankSettings::defaults();
    }
    void TearDown() override {
        orvendel::setEmbeddingGame(nullptr);
        orvendel::rankSettings() = orvendel::RankSettings::defaults();
        orvendel::OrvendelInit("");
        EngineTest::TearDown();
    }
    // Points the client at `port` on this machine.
    void useServer(int port) {
        orvendel::rankSettings().host = "127.0.0.1";
        orvendel::rankSettings().port = port;
    }
    // A callback that records into `heard`.
    orvendel::RankCallback recorder() {
        return [this](const std::any& target, const std::string& status,
                      const orvendel::RankExtras& extras) {
            heard.push_back({target, status, extras});
        };
    }
    // Polls as the window does until no request is in flight (at most 10 s of wall time).
    void settle() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (engine::HttpClient::get().inFlight() > 0 && std::chrono::steady_clock::now() < until)
            engine::HttpClient::get().poll(20);
        ASSERT_EQ(engine::HttpClient::get().inFlight(), 0u) << "a request never completed";
    }
    std::vector<std::string> statuses() const {
        std::vector<std::string> s;
        for (const auto& h : heard) s.push_back(h.status);
        return s;
    }

    std::shared_ptr<ImeiGame> game;
    std::vector<Heard> heard;
    ConsoleCapture console;
    TraceCapture trace;
};

}  // namespace testsupport
