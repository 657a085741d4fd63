// The rank screen shown the way the launcher shows it (in its portrait host), with an
// embedding game that records what the screen asks of it, a fresh preference store, and the
// rank client pointed wherever the test says. Rank answers arrive in a clock event at the
// instant their request started, so advancing the clock runs a whole exchange.
#pragma once

#include "RankServerProcess.h"
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/input/TextInput.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"
#include "orvendel/EmbeddingGame.h"
#include "orvendel/PortraitHostScene.h"
#include "orvendel/init.h"
#include "orvendel/rank/GameNet.h"
#include "orvendel/rank/RankSettings.h"
#include "orvendel/rank/Test_Rank.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// What the rank screen needs from its embedding game, recorded.
class ScreenGame : public orvendel::EmbeddingGame {
public:
    std::optional<std::string> imei = "358240051111110";
    std::string lang = "cn";
    std::vector<std::string> calls;  // "cutAds", "toast:TEXT", "effect:TYPE", "topToMain"
    std::vector<std::string> toasts;

    std::optional<std::string> getImei() override { return imei; }
    void showSystemMessage(const std::string& text) override {
        calls.push_back("toast:" + text);
        toasts.push_back(text);
    }
    void showCutAds() override { calls.push_back("cutAds"); }
    std::string language() override { return lang; }
    void playEffect(const std::string& type) override { calls.push_back("effect:" + type); }
    void topToMain() override { calls.push_back("topToMain"); }
    std::vector<std::string> loadingFrames() override {
        if (!engine::SpriteFrameCache::has("loading0000"))
            engine::SpriteFrameCache::addSpriteFrames("gameui/loading.plist", "gameui/loading.png");
        std::vector<std::string> names;
        for (int i = 0; i < 16; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "loading%04d", i);
            names.emplace_back(name);
        }
        return names;
    }
};

class RankScreenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game = std::make_shared<ScreenGame>();
        orvendel::setEmbeddingGame(game);
        orvendel::OrvendelInit("com.plimzo.ranktest");
        orvendel::rankSettings() = orvendel::RankSettings::defaults();
        engine::HttpClient::get().reset();
        engine::HttpClient::get().setDelivery(engine::HttpClient::Delivery::AtStartInstant);
        engine::PreferenceStore::install(std::make_unique<engine::MemoryPreferenceStore>());
    }
    void TearDown() override {
        host.reset();
        EngineTest::TearDown();
        engine::HttpClient::get().reset();
        engine::PreferenceStore::install(nullptr);
        orvendel::setEmbeddingGame(nullptr);
        orvendel::rankSettings() = orvendel::RankSettings::defaults();
        orvendel::OrvendelInit("");
    }

    void useServer(int port) {
        orvendel::rankSettings().host = "127.0.0.1";
        orvendel::rankSettings().port = port;
    }
    engine::PreferenceStore& prefs() { return engine::PreferenceStore::get(); }

    // Puts `n` other players with names and scores on the server (the best first).
    void seedPlayers(int n) {
        const auto own = game->imei;
        for (int i = 1; i <= n; ++i) {
            game->imei = "86000000000" + std::to_string(1000 + i);
            const std::string name =
                i % 3 == 0 ? "跑者" + std::to_string(i) : "runner" + std::to_string(i);
            orvendel::braskSetAllData(name, "", 9000 - 150 * i);
            advance(0);
        }
        game->imei = own;
    }
    // Posts a score for this device's player, without a name.
    void postOwnScore(int64_t score) {
        orvendel::braskSetScores(score, std::any{}, nullptr);
        advance(0);
    }

    // Opens the rank screen in its host as the running scene.
    orvendel::rank::SelectScene& open() {
        host = std::static_pointer_cast<orvendel::PortraitHostScene>(
            orvendel::rank::makeRankScreenScene());
        engine::Director::get().runWithScene(host);
        advance(0);
        return *screen();
    }
    orvendel::rank::SelectScene* screen() const {
        return host ? dynamic_cast<orvendel::rank::SelectScene*>(host->screen()) : nullptr;
    }

    // A tap on the middle of a node, in the window's coordinates.
    void tapOn(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Rect box = node->getWorldBox();
        tap(box.x + box.width / 2, box.y + box.height / 2);
    }
    // Focuses the name field with a tap and types `text` as the script's `text` line does.
    void typeName(const std::string& text) {
        ASSERT_NE(screen()->nameEdit(), nullptr) << "no name panel";
        tapOn(screen()->nameEdit());
        auto& d = engine::Director::get();
        d.postInput(d.now(), [text] { engine::TextInput::post(text); });
        advance(0);
    }
    // Confirms the name and waits out the panel's closing (and any rank exchange it starts).
    void confirm() {
        tapOn(screen()->confirmBtn());
        advance(0.5);
    }

    // The children of the screen that are loading indicators or rank labels now.
    int countOnScreen(const std::string& className) const {
        int n = 0;
        for (const auto& c : screen()->getChildren()) n += c->className() == className;
        return n;
    }
    // A row's image and its labels' texts.
    struct RowSeen {
        std::string image;
        std::vector<std::string> texts;
        std::vector<engine::Vec2> at;  // each label's position on the row image
    };
    static RowSeen rowOf(const engine::Node& row) {
        RowSeen seen;
        for (const auto& c : row.getChildren()) {
            auto* image = dynamic_cast<const engine::Sprite*>(c.get());
            if (!image) continue;
            seen.image = image->getSpriteFrame()->image->name();
            for (const auto& l : image->getChildren()) {
                if (auto* label = dynamic_cast<const engine::Label*>(l.get())) {
                    seen.texts.push_back(label->getString());
                    seen.at.push_back(label->getPosition());
                }
            }
        }
        return seen;
    }

    std::shared_ptr<ScreenGame> game;
    std::shared_ptr<orvendel::PortraitHostScene> host;
    ConsoleCapture console;
};

// The rank screen against a real rank server of its own on loopback.
class RankScreenServerTest : public RankScreenTest {
protected:
    void SetUp() override {
        RankScreenTest::SetUp();
        server = std::make_unique<RankServerProcess>();
        useServer(server->port());
    }
    void TearDown() override {
        RankScreenTest::TearDown();
        server.reset();
    }
    std::unique_ptr<RankServerProcess> server;
};

}  // namespace testsupport
