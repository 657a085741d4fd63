// The program's side of the toolkit: the host's device services through the game's host
// operations, the "click" of the game's sound for a button, the language setting, the way
// back to the toolkit's launcher, and the frames of the loading animation.
#pragma once

#include "orvendel/EmbeddingGame.h"

#include <functional>
#include <string>

namespace app {

class ToolkitEmbedding : public orvendel::EmbeddingGame {
public:
    std::optional<std::string> getImei() override;
    void showSystemMessage(const std::string& text) override;
    void showCutAds() override;
    // The language setting: "cn" or "en".
    std::string language() override;
    // "button" plays the game's click (when effects are on); other types play nothing.
    void playEffect(const std::string& type) override;
    // Back to a new launcher, or to a new title screen when no launcher is registered.
    void topToMain() override;
    // "loading0000" to "loading0015"; their sheet is loaded into the frame cache first.
    std::vector<std::string> loadingFrames() override;

    // The sheet of the loading animation.
    static constexpr const char* kLoadingPlist = "gameui/loading.plist";
    static constexpr const char* kLoadingImage = "gameui/loading.png";
};

// The language setting: "cn" or "en". Until it is set, the environment's PLIMZO_LANGUAGE
// ("cn" or "en") or else the system's preferred language decides: Chinese gives "cn",
// anything else "en".
std::string toolkitLanguage();
// Sets the language ("cn" or "en"); anything else is refused with a reason.
std::optional<std::string> setToolkitLanguage(const std::string& language);
// Tests only: forget a set language.
void resetToolkitLanguageForTests();
// The language for a system language code ("zh" gives "cn").
std::string languageForSystem(const std::string& systemLanguage);

// Installs a ToolkitEmbedding as the toolkit's embedding game.
void installToolkitEmbedding();

}  // namespace app
