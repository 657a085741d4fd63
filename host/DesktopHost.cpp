/*
 * Builds each toast as a translucent box with a centred label and hands it to the running scene,
 * which keeps it alive; the host holds only a weak reference, used to replace it early.
 */
#include "host/DesktopHost.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/platform/Clipboard.h"

#include <algorithm>

namespace host {

namespace {

constexpr int kFontSize = 26;
constexpr double kPadX = 28, kPadY = 14;  // design px around the text
constexpr double kFromBottom = 90;        // design px from the visible area's bottom
constexpr int kZOrder = 1000;             // over every panel a scene has
constexpr engine::Color4B kBoxColour{30, 30, 30, 200};

}  // namespace

void DesktopHost::showToast(const std::string& text) {
    engine::Director& d = engine::Director::get();
    engine::Scene* scene = d.getRunningScene();
    if (!scene) return;
    // The lock gives null once the earlier toast has removed itself or gone with its scene.
    if (auto earlier = toast_.lock()) earlier->removeFromParent();

    auto label = std::make_shared<engine::Label>(text, "sans-serif", kFontSize,
                                                 engine::Color3B{255, 255, 255});
    const engine::Size textSize = label->getContentSize();
    // Padding counts on both sides: a 200 x 30 text gets a 256 x 58 box.
    auto box = std::make_shared<engine::ColorLayer>(
        kBoxColour, engine::Size{textSize.width + 2 * kPadX, textSize.height + 2 * kPadY});
    box->setAnchorPoint({0.5, 0.5});
    const engine::Size visible = d.getVisibleSize();
    // With the anchor in the middle, the 90 px reach the box's centre, not its lower edge.
    box->setPosition(visible.width / 2, kFromBottom);
    label->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(label);
    scene->addChild(box, kZOrder);

    using namespace engine::actions;
    label->runAction(sequence({delay(kToastSeconds), fadeOut(kFadeSeconds)}));
    // Same timing as the label, so both fade together; at 2.3 s the box leaves and takes the label
    // along.
    box->runAction(sequence({delay(kToastSeconds), fadeOut(kFadeSeconds), removeSelf()}));
    toast_ = box;
}

void DesktopHost::share(const std::string& text) {
    if (engine::Clipboard::setText(text)) showToast(kSharedToast);
}

}  // namespace host
