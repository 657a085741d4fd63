// What the toolkit needs from the game that embeds it: the host's device services and the
// embedding game's own part (language, a click, the way back, the loading animation). The
// toolkit sits beside the game, so it never calls the game's modules itself; the program
// installs one EmbeddingGame at start and the toolkit asks it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvendel {

class EmbeddingGame {
public:
    virtual ~EmbeddingGame() = default;

    // The host's device identifier; no value when the host gives none (no bridge, a failed
    // call). An empty text is a value.
    virtual std::optional<std::string> getImei() = 0;
    // A short message shown by the host (a toast).
    virtual void showSystemMessage(const std::string& text) = 0;
    // Asks the host for an interstitial advert.
    virtual void showCutAds() = 0;
    // "cn" or "en".
    virtual std::string language() = 0;
    // Plays an effect of the embedding game by its type ("button": a click).
    virtual void playEffect(const std::string& type) = 0;
    // Leaves the toolkit's screen for the embedding game's main screen.
    virtual void topToMain() = 0;
    // The frame names of the loading animation, in order.
    virtual std::vector<std::string> loadingFrames() = 0;
};

// The installed embedding game; never null: until one is installed, a stand-in that gives no
// identifier, shows nothing and speaks English.
EmbeddingGame& embeddingGame();
void setEmbeddingGame(std::shared_ptr<EmbeddingGame> game);

}  // namespace orvendel
