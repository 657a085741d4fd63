#include "orvendel/rank/Test_Rank.h"

#include "engine/action/Actions.h"
#include "engine/core/Console.h"
#include "engine/core/PrintableText.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Utf8.h"
#include "engine/storage/PreferenceStore.h"
#include "orvendel/EmbeddingGame.h"
#include "orvendel/PortraitHostScene.h"
#include "orvendel/init.h"
#include "orvendel/rank/GameNet.h"

namespace orvendel::rank {

namespace {

using namespace engine::actions;

// Images and texts by language: "cn" the first, anything else the second.
struct Words {
    const char* background;
    const char* modifyButton;
    const char* namePanel;
    const char* confirmButton;
    const char* firstRankText;
    const char* rankBefore;  // the arrived rank text goes between these two
    const char* rankAfter;
    const char* unreachable;  // the list could not be fetched; a tap on it tries again
};
constexpr Words kChinese{"gameui/topback.png",
                         "gameui/modifyBtn.png",
                         "mainui/3.png",
                         "mainui/btn_1.png",
                         "您当前排名为第0名",
                         "您当前排名为第",
                         "名",
                         "无法连接排行榜服务\n点击这里重试"};
constexpr Words kEnglish{"english/topback.png",
                         "english/modifyBtn.png",
                         "english/3.png",
                         "english/Yqueding_0.png",
                         "Your ranking is: ",
                         "Your ranking is: ",
                         "",
                         "The ranking service\ncannot be reached.\nTap here to try again."};

constexpr const char* kExitNormal = "gameui/topx_0.png";
constexpr const char* kExitPressed = "gameui/topx_1.png";
constexpr const char* kFieldImage = "mainui/labelback.png";
constexpr const char* kEmptyToast = "不能为空";
// The text names the limit itself, so it must change together with kMaxNameLength.
constexpr const char* kTooLongToast = "不能超过8个字";
constexpr const char* kNameFailedToast = "设置名字失败，请检查网络";

constexpr double kPressedScale = 1.1;
constexpr double kExitScale = 1.5;
constexpr double kLoadingFrameSeconds = 0.02;
constexpr int kFailureFontSize = 32;
constexpr uint8_t kDimAlpha = 130;
constexpr double kPanelCloseSeconds = 0.15;
// The most characters of a rank text the rank label shows.
constexpr size_t kRankTextShown = 12;
// On the name panel (580 x 320), in its own coordinates: the field's line and the button.
constexpr engine::Vec2 kNameLabelAt{45, 174};
// An x of 290 is the middle of the panel's 580.
constexpr engine::Vec2 kFieldAt{290, 174};
constexpr engine::Size kFieldSize{550, 80};
constexpr engine::Vec2 kConfirmAt{290, 65};

const Words& words(bool cn) {
    return cn ? kChinese : kEnglish;
}

// A sprite that grows to 1.1 while a touch holds it. `claims` decides at the press whether
// the sprite takes the touch; `released` runs at the end of a taken touch, wherever it ends.
std::shared_ptr<engine::Sprite> pressSprite(const std::string& image, std::function<bool()> claims,
                                            std::function<void()> released) {
    auto sprite = engine::Sprite::create(image);
    engine::Sprite* raw = sprite.get();
    // The sprite owns this handler, so the raw pointer stays valid as long as the handler can run;
    // a shared_ptr here would make the sprite own itself and never be freed.
    sprite->setTouchHandler([raw, claims = std::move(claims), released = std::move(released)](
                                engine::TouchPhase phase, const engine::Touch&) {
        switch (phase) {
            case engine::TouchPhase::Began:
                raw->setScale(kPressedScale);
                return claims();
            case engine::TouchPhase::Moved:
                return true;
            case engine::TouchPhase::Ended:
                // The scale goes back before released() runs, and the sprite is not touched
                // afterwards, because released() may start work that takes the sprite off the
                // screen.
                raw->setScale(1);
                released();
                return true;
            case engine::TouchPhase::Cancelled:
                // A cancelled touch restores the size but does not count as a press.
                raw->setScale(1);
                return true;
        }
        return false;
    });
    return sprite;
}

}  // namespace

std::shared_ptr<SelectScene> SelectScene::create(std::weak_ptr<engine::Node> mainScene) {
    // build() needs weakSelf(), and shared_from_this() works only once a shared_ptr owns the
    // object. The constructor is too early for that, hence the two steps.
    auto screen = std::make_shared<SelectScene>(std::move(mainScene));
    screen->build();
    return screen;
}

SelectScene::SelectScene(std::weak_ptr<engine::Node> mainScene) : mainScene_(std::move(mainScene)) {
    setContentSize(PortraitHostScene::kDesignSize);
}

std::weak_ptr<SelectScene> SelectScene::weakSelf() {
    return std::static_pointer_cast<SelectScene>(shared_from_this());
}

void SelectScene::build() {
    EmbeddingGame& game = embeddingGame();
    game.showCutAds();
    layer_.reset();
    // Read once: the name panel and the rank text use this value later, so a language change shows
    // only in a newly made screen.
    cn_ = game.language() == "cn";
    const Words& w = words(cn_);

    back_ = engine::Sprite::create(w.background);
    back_->setPosition(kCentre);
    addChild(back_);

    // The screen owns its buttons and they own their handlers, so a shared_ptr captured here would
    // close a cycle and keep the screen alive.
    auto self = weakSelf();
    modifyBtn_ = pressSprite(
        w.modifyButton, [] { return true; },
        [self] {
            if (auto s = self.lock()) s->initName();
        });
    modifyBtn_->setPosition(kModifyButtonAt);
    addChild(modifyBtn_, 2);
    isInitName_ = false;

    exitBtn_ = std::make_shared<engine::PushButton>(kExitNormal, kExitPressed);
    exitBtn_->setScale(kExitScale);
    exitBtn_->setPosition(kExitButtonAt);
    exitBtn_->setClickHandler([] {
        EmbeddingGame& g = embeddingGame();
        g.playEffect("button");
        g.topToMain();
    });
    addChild(exitBtn_, 4);

    // Without a registered name the list is not fetched yet; onNameSet() calls init() once the
    // name has gone through. isInitName_ records that the screen opened with the panel, and a
    // later rename does not set it.
    if (!engine::PreferenceStore::get().getBool(kInitNameKey, false)) {
        initName();
        isInitName_ = true;
    } else {
        init();
    }
}

void SelectScene::init() {
    // A second run replaces the indicator and label of the first instead of stacking them.
    if (loading_) loading_->removeFromParent();
    if (userRankLabel_) userRankLabel_->removeFromParent();
    if (failure_) {
        failure_->removeFromParent();
        failure_.reset();
    }

    std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
    for (const auto& name : embeddingGame().loadingFrames()) {
        if (auto frame = engine::SpriteFrameCache::get(name)) frames.push_back(frame);
    }
    loading_ = frames.empty() ? std::make_shared<engine::Sprite>()
                              : std::make_shared<engine::Sprite>(frames.front());
    loading_->setPosition(kCentre);
    if (!frames.empty()) loading_->runAction(animateForever(frames, kLoadingFrameSeconds));
    addChild(loading_);

    userRankLabel_ = std::make_shared<engine::Label>(words(cn_).firstRankText, kFont, 35,
                                                     engine::Color3B{255, 0, 0});
    userRankLabel_->setPosition(kRankLabelAt);
    addChild(userRankLabel_, 10);

    if (layer_) {
        layer_->removeFromParent();
        layer_.reset();
    }
    // Whenever the indicator shows, the list is fetched: on a first visit after the name was
    // taken, on a rename, and also for a returning player, who would otherwise look at the
    // indicator for ever.
    loadData();
}

void SelectScene::loadData() {
    if (layer_) layer_->removeFromParent();
    // Raised before create(), because "start" arrives inside that call and must already match.
    // Example: the first list is 1 and a rename makes 2; a late "success" from list 1 then finds 1
    // != 2 and is dropped.
    const int generation = ++generation_;
    auto self = weakSelf();
    // The target must be stored as exactly std::weak_ptr<SelectScene>, the type the callback asks
    // for. The pointer form of any_cast gives null for another type instead of throwing.
    layer_ = RankLayer::create("", kListRect.x, kListRect.y, kListRect.width, kListRect.height, 48,
                               20, 30, engine::Color3B{0, 0, 0}, "", std::any(self),
                               [generation](const std::any& target, const std::string& status) {
                                   const auto* weak =
                                       std::any_cast<std::weak_ptr<SelectScene>>(&target);
                                   if (!weak) return;
                                   if (auto screen = weak->lock())
                                       screen->onData(status, generation);
                               });
    // Child of the background, not of the screen: kListRect is measured in the background's
    // coordinates.
    back_->addChild(layer_);
}

void SelectScene::onData(const std::string& status, int generation) {
    // A list that has been replaced since it was asked for has nothing to say.
    if (generation != generation_) return;
    if (status == "error") {
        braskLog("请求数据失败");
        showFailure();
    } else if (status == "success") {
        braskLog("请求数据成功");
        if (loading_) {
            loading_->removeFromParent();
            loading_.reset();
        }
        const std::string rank = layer_ ? layer_->getUserRank().value_or("") : "";
        // The service's rank text is shown only as far as the label's line has room.
        bool cut = false;
        std::string shown(engine::utf8Prefix(rank, kRankTextShown, &cut));
        if (cut) shown += RankLayer::kEllipsis;
        const Words& w = words(cn_);
        if (userRankLabel_) userRankLabel_->setString(w.rankBefore + shown + w.rankAfter);
        engine::Console::write("当前用户排名为" + engine::printableText(rank, 256));
    }
}

void SelectScene::showFailure() {
    // A failure that is known is not shown as progress: the indicator stops, and the player
    // is told and may ask again.
    if (loading_) {
        loading_->removeFromParent();
        loading_.reset();
    }
    if (failure_) failure_->removeFromParent();
    failure_ = std::make_shared<engine::Label>(words(cn_).unreachable, kFont, kFailureFontSize,
                                               engine::Color3B{0, 0, 0});
    failure_->setPosition(kCentre);
    auto self = weakSelf();
    failure_->setTouchHandler([self](engine::TouchPhase phase, const engine::Touch&) {
        if (phase == engine::TouchPhase::Ended) {
            if (auto s = self.lock()) s->init();
        }
        return true;
    });
    // Below the name panel and its dim layer (both at 10): a list that fails while the panel is
    // open must not cover it or take its taps.
    addChild(failure_, 9);
}

void SelectScene::initName() {
    colorLayer_ = std::make_shared<engine::ColorLayer>(engine::Color4B{0, 0, 0, kDimAlpha},
                                                       PortraitHostScene::kDesignSize);
    // The dim layer takes every touch that nothing on the panel takes, except on the exit
    // button: a player who does not want to give a name can still leave.
    auto self = weakSelf();
    colorLayer_->setTouchHandler([self](engine::TouchPhase, const engine::Touch& t) {
        auto s = self.lock();
        // The exit button lies at order 4, below this layer at 10, so its touches have to be let
        // through here. If the screen is gone, the touch is taken.
        return !(s && s->exitBtn_ && s->exitBtn_->getWorldBox().contains(t.location));
    });
    addChild(colorLayer_, 10);

    nameback_ = engine::Sprite::create(words(cn_).namePanel);
    nameback_->setPosition(kCentre);
    addChild(nameback_, 10);
    // Blocks the confirm button until this panel has accepted a name; str_ may still hold the name
    // from an earlier opening.
    rightName_ = false;

    name_label_ = std::make_shared<engine::Label>("", kFont, 50, engine::Color3B{0, 0, 0},
                                                  engine::TextAlign::Left);
    // Anchored at its left edge, so a longer name grows to the right from x 45.
    name_label_->setAnchorPoint({0, 0.5});
    name_label_->setPosition(kNameLabelAt);
    nameback_->addChild(name_label_, 1);

    nameEdit_ = std::make_shared<engine::TextInputBox>(kFieldSize, kFieldImage);
    nameEdit_->setPosition(kFieldAt);
    // Invisible while idle, the field lies over name_label_ and takes the touches, while the label
    // below shows the accepted name.
    nameEdit_->setOpacity(0);
    // On the desktop no keyboard of the platform shows what is being typed: the field does,
    // while it has the focus.
    nameEdit_->setOpaqueWhileEditing(true);
    nameEdit_->setFont(kFont, 50);
    nameEdit_->setEditHandler(
        [self](engine::TextInputBox::EditEvent event, engine::TextInputBox& box) {
            if (event != engine::TextInputBox::EditEvent::Ended) return;
            if (auto s = self.lock()) s->onNameEdited(box);
        });
    nameback_->addChild(nameEdit_, 2);

    confirmBtn_ = pressSprite(
        words(cn_).confirmButton,
        [self] {
            // Asked at each press, so the button starts to work as soon as onNameEdited() has
            // accepted a name.
            auto s = self.lock();
            return s && s->rightName_;
        },
        [self] {
            if (auto s = self.lock()) s->confirmName();
        });
    confirmBtn_->setPosition(kConfirmAt);
    nameback_->addChild(confirmBtn_, 2);
}

void SelectScene::onNameEdited(engine::TextInputBox& box) {
    const std::string text = box.getText();
    // Counts characters, not bytes: "您好" is 6 bytes in UTF-8 but counts as 2.
    const size_t n = engine::decodeUtf8(text).size();
    if (n == 0) {
        embeddingGame().showSystemMessage(kEmptyToast);
    } else if (n <= static_cast<size_t>(kMaxNameLength)) {
        if (name_label_) name_label_->setString(text);
        // Only an accepted entry changes str_ and rightName_. After "Anna" was accepted, an empty
        // or too long entry shows its message, and confirming still sends "Anna".
        str_ = text;
        rightName_ = true;
        // Saved before the service has seen the name; kInitNameKey is what records the
        // registration.
        engine::PreferenceStore::get().setString(kNameKey, text);
    } else {
        embeddingGame().showSystemMessage(kTooLongToast);
    }
    // Cleared after accepted and refused entries alike, so the next edit starts empty.
    box.setText("");
}

void SelectScene::confirmName() {
    // A second press while the panel is already closing must not register the name twice.
    if (!nameback_ || nameback_->getNumberOfRunningActions() > 0) return;
    auto panel = nameback_;
    auto dim = colorLayer_;
    const std::string name = str_;
    auto self = weakSelf();
    // The panel shrinks for 0.15 s and only then is the name sent. The captured copies keep the
    // panel alive while its own action removes it, and fix the name as it was at the press.
    panel->runAction(sequence(
        {scaleTo(kPanelCloseSeconds, 0.01), callFunc([self, name, panel, dim] {
             // The answer may come before or after closeNamePanel(): onNameSet() uses none of the
             // panel's members.
             braskSetName(name, std::any{},
                          [self](const std::any&, const std::string& status, const RankExtras&) {
                              if (auto s = self.lock()) s->onNameSet(status);
                          });
             if (dim) dim->removeFromParent();
             panel->removeFromParent();
             if (auto s = self.lock()) s->closeNamePanel();
         })}));
}

void SelectScene::closeNamePanel() {
    // Only drops the references; confirmName() has already taken the nodes off the screen. The
    // next initName() makes all of them anew.
    colorLayer_.reset();
    nameback_.reset();
    name_label_.reset();
    nameEdit_.reset();
    confirmBtn_.reset();
}

void SelectScene::onNameSet(const std::string& status) {
    if (status == "error") {
        // kInitNameKey stays as it was, so after a failed first registration the next screen asks
        // for the name again.
        embeddingGame().showSystemMessage(kNameFailedToast);
        return;
    }
    engine::PreferenceStore::get().setBool(kInitNameKey, true);
    init();
}

std::shared_ptr<engine::Scene> makeRankScreenScene() {
    auto host = std::make_shared<PortraitHostScene>();
    // The host must exist first, since the screen is given a weak reference to it. Being weak,
    // that reference does not keep the host alive.
    host->setScreen(SelectScene::create(host));
    return host;
}

}  // namespace orvendel::rank
