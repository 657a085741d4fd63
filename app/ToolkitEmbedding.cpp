/*
 * Answers the toolkit's requests by passing them to the game's host operations, music, director
 * and frame cache. The language is one setting shared by the whole process: the embedding reads it
 * through toolkitLanguage, which settles it on first use and keeps it.
 */
#include "app/ToolkitEmbedding.h"

#include "app/SceneRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/HostBridge.h"
#include "game/Music.h"
#include "gameScene/MainScene.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace app {

namespace {

// Empty means that nothing has been chosen or settled yet.
std::optional<std::string>& chosenLanguage() {
    static std::optional<std::string> language;
    return language;
}

constexpr int kLoadingFrameCount = 16;

}  // namespace

std::string languageForSystem(const std::string& systemLanguage) {
    // Only the exact code "zh" matches; "zh-CN" would give "en".
    return systemLanguage == "zh" ? "cn" : "en";
}

std::optional<std::string> setToolkitLanguage(const std::string& language) {
    // The result is the reason for a refusal, so nullopt means success. A refused value leaves the
    // earlier choice as it was.
    if (language != "cn" && language != "en") return "the language is \"cn\" or \"en\"";
    chosenLanguage() = language;
    return std::nullopt;
}

void resetToolkitLanguageForTests() {
    chosenLanguage().reset();
}

std::string toolkitLanguage() {
    // The answer is stored, so later changes to the environment have no effect until the setting
    // is reset.
    if (!chosenLanguage()) {
        if (const char* env = std::getenv("PLIMZO_LANGUAGE")) {
            if (auto why = setToolkitLanguage(env))
                engine::Console::write("PLIMZO_LANGUAGE \"" + std::string(env) + "\": " + *why);
        }
        // Still empty when the variable is unset or was refused: "fr" is reported, then the system
        // decides.
        if (!chosenLanguage())
            chosenLanguage() = languageForSystem(engine::Application::systemLanguage());
    }
    return *chosenLanguage();
}

std::optional<std::string> ToolkitEmbedding::getImei() {
    return game::getImei();
}

void ToolkitEmbedding::showSystemMessage(const std::string& text) {
    game::showSystemMessage(text);
}

void ToolkitEmbedding::showCutAds() {
    game::showCutAds();
}

std::string ToolkitEmbedding::language() {
    return toolkitLanguage();
}

void ToolkitEmbedding::playEffect(const std::string& type) {
    if (type == "button") game::Music::playSound("click");
}

void ToolkitEmbedding::topToMain() {
    auto scene = makeRegisteredScene("launcher");
    if (!scene) scene = engine::Node::create<gameScene::MainScene>();
    engine::Director::get().replaceScene(scene);
}

std::vector<std::string> ToolkitEmbedding::loadingFrames() {
    std::vector<std::string> names;
    for (int i = 0; i < kLoadingFrameCount; ++i) {
        // "loading0015" needs 12 bytes with its terminator, so 16 are enough.
        char name[16];
        std::snprintf(name, sizeof name, "loading%04d", i);
        names.emplace_back(name);
    }
    // The first frame stands for the whole sheet: if it is cached, the sheet is not loaded again.
    if (!engine::SpriteFrameCache::has(names.front()))
        engine::SpriteFrameCache::addSpriteFrames(kLoadingPlist, kLoadingImage);
    return names;
}

void installToolkitEmbedding() {
    orvendel::setEmbeddingGame(std::make_shared<ToolkitEmbedding>());
}

}  // namespace app
