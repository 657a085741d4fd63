#include "orvendel/ui/ResultDialog.h"

#include "engine/action/Actions.h"
#include "orvendel/init.h"

namespace orvendel {

namespace {
constexpr engine::Vec2 kRestingPlace{400, 240};  // where the hidden panel waits
constexpr engine::Vec2 kBelowScreen{400, -100};  // where every show starts
constexpr engine::Vec2 kShown{400, 100};         // where it settles
constexpr double kSlideSeconds = 0.5;
constexpr double kHoldSeconds = 0.2;
constexpr double kFadeSeconds = 0.2;
constexpr int kFontSize = 24;
constexpr double kTextScale = 0.8;
const char* const kFontFamily = "Sans";
}  // namespace

ResultDialog::ResultDialog() {
    bg = engine::Sprite::create("resultDialog.png");
    bg->setPosition(kRestingPlace);
    addChild(bg);
    scores =
        std::make_shared<engine::Label>("", kFontFamily, kFontSize, engine::Color3B{255, 255, 255});
    scores->setScale(kTextScale);
    const engine::Size panel = bg->getContentSize();
    scores->setPosition(panel.width / 2, panel.height / 2);
    bg->addChild(scores);
    bg->setVisible(false);
}

void ResultDialog::show(const std::string& str) {
    namespace a = engine::actions;
    bg->setPosition(kBelowScreen);
    // The text is the panel's child, but opacity is not inherited: both change together.
    bg->setOpacity(255);
    scores->setOpacity(255);
    bg->setVisible(true);
    scores->setString(str);
    // The actions belong to the panel, so they end with it; the raw pointers cannot outlive it.
    engine::Sprite* panel = bg.get();
    engine::Label* text = scores.get();
    bg->runAction(a::sequence(
        {a::moveToBackOut(kSlideSeconds, kShown), a::callFunc([panel, text] {
             braskLog("move completed");
             panel->runAction(a::sequence({a::delay(kHoldSeconds), a::fadeOut(kFadeSeconds)}));
             text->runAction(a::sequence({a::delay(kHoldSeconds), a::fadeOut(kFadeSeconds)}));
         })}));
}

}  // namespace orvendel
