#include "orvendel/EmbeddingGame.h"

#include <utility>

namespace orvendel {
namespace {

// Before a game installs itself: no host, no sound, English, nowhere to go back to.
class NoEmbeddingGame final : public EmbeddingGame {
public:
    std::optional<std::string> getImei() override { return std::nullopt; }
    void showSystemMessage(const std::string&) override {}
    void showCutAds() override {}
    std::string language() override { return "en"; }
    void playEffect(const std::string&) override {}
    void topToMain() override {}
    std::vector<std::string> loadingFrames() override { return {}; }
};

std::shared_ptr<EmbeddingGame>& installed() {
    static std::shared_ptr<EmbeddingGame> game = std::make_shared<NoEmbeddingGame>();
    return game;
}

}  // namespace

EmbeddingGame& embeddingGame() {
    return *installed();
}

void setEmbeddingGame(std::shared_ptr<EmbeddingGame> game) {
    installed() = game ? std::move(game) : std::make_shared<NoEmbeddingGame>();
}

}  // namespace orvendel
