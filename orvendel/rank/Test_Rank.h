// The rank screen: a layer, laid out for a portrait design of 640 x 1136, that an embedding
// scene shows. It shows the player's rank and the rank list (a RankLayer); on the player's
// first visit (the preference "initName" not yet true) it first asks for a name, checks it
// (1 to 8 characters) and registers it with the rank service. The embedding game supplies
// the language, the click, the way back (topToMain) and the loading animation's frames
// through embeddingGame().
//
// Beyond the bare rules: the screen fetches the list itself whenever it shows the loading
// indicator, so a returning player sees the list; a second init replaces the earlier
// indicator and label; a report of a list that has since been replaced is ignored; and the
// name panel's dim layer takes every touch, so nothing behind it (the rename button
// included) can be used while the panel is open. A list that cannot be fetched stops the
// indicator and says so in the screen's language; a tap on that message fetches again.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/TextInputBox.h"
#include "orvendel/rank/RankLayer.h"

#include <memory>
#include <optional>
#include <string>

namespace orvendel::rank {

class SelectScene : public engine::Layer {
public:
    // Preference keys.
    static constexpr const char* kInitNameKey = "initName";  // true once the service took a name
    static constexpr const char* kNameKey = "name";          // the last name accepted in the field
    // The longest name, in characters.
    static constexpr int kMaxNameLength = 8;
    static constexpr const char* kFont = "Arial";

    // Positions in the portrait design (640 x 1136).
    static constexpr engine::Vec2 kCentre{320, 568};
    static constexpr engine::Vec2 kRankLabelAt{215, 917};
    static constexpr engine::Vec2 kModifyButtonAt{505, 917};
    static constexpr engine::Vec2 kExitButtonAt{572, 1034};
    // The list's rectangle inside the background.
    static constexpr engine::Rect kListRect{0, 100, 640, 650};

    // Makes the screen for the embedding scene `mainScene` (may be empty). The exit button
    // plays the embedding game's "button" effect and asks it for topToMain(), which takes the
    // screen away with its scene.
    static std::shared_ptr<SelectScene> create(std::weak_ptr<engine::Node> mainScene);
    explicit SelectScene(std::weak_ptr<engine::Node> mainScene);

    // Shows the loading indicator and the rank label and fetches the list.
    void init();
    // Fetches the list into a new RankLayer inside the background.
    void loadData();
    // Opens the name panel.
    void initName();

    // What the screen shows now (tests, and the embedding scene).
    bool isInitName() const { return isInitName_; }
    std::shared_ptr<engine::Node> mainScene() const { return mainScene_.lock(); }
    RankLayer* layer() const { return layer_.get(); }
    engine::Sprite* back() const { return back_.get(); }
    engine::Sprite* modifyBtn() const { return modifyBtn_.get(); }
    engine::PushButton* exitBtn() const { return exitBtn_.get(); }
    engine::Sprite* loading() const { return loading_.get(); }
    engine::Label* userRankLabel() const { return userRankLabel_.get(); }
    // The message that the list could not be fetched (null while there is none).
    engine::Label* failureMessage() const { return failure_.get(); }
    engine::Sprite* nameback() const { return nameback_.get(); }
    engine::Label* nameLabel() const { return name_label_.get(); }
    engine::TextInputBox* nameEdit() const { return nameEdit_.get(); }
    engine::Sprite* confirmBtn() const { return confirmBtn_.get(); }
    const std::string& pendingName() const { return str_; }
    bool rightName() const { return rightName_; }

    std::string className() const override { return "SelectScene"; }

private:
    void build();
    void onData(const std::string& status, int generation);
    void showFailure();
    void onNameEdited(engine::TextInputBox& box);
    bool onConfirmTouch(engine::TouchPhase phase);
    void confirmName();
    void onNameSet(const std::string& status);
    void closeNamePanel();
    std::weak_ptr<SelectScene> weakSelf();

    std::weak_ptr<engine::Node> mainScene_;
    bool cn_ = false;  // the language was "cn" when the screen was made
    std::shared_ptr<RankLayer> layer_;
    int generation_ = 0;  // counts the lists made, so that a replaced one's report is ignored
    bool isInitName_ = false;
    std::shared_ptr<engine::Sprite> back_;
    std::shared_ptr<engine::Sprite> modifyBtn_;
    std::shared_ptr<engine::PushButton> exitBtn_;
    std::shared_ptr<engine::Sprite> loading_;
    std::shared_ptr<engine::Label> userRankLabel_;
    std::shared_ptr<engine::Label> failure_;
    std::shared_ptr<engine::ColorLayer> colorLayer_;
    std::shared_ptr<engine::Sprite> nameback_;
    std::shared_ptr<engine::Label> name_label_;
    std::shared_ptr<engine::TextInputBox> nameEdit_;
    std::shared_ptr<engine::Sprite> confirmBtn_;
    std::string str_;
    bool rightName_ = false;
};

// The rank screen in a scene of its own: shown whole in the landscape window (the launcher
// opens it this way).
std::shared_ptr<engine::Scene> makeRankScreenScene();

}  // namespace orvendel::rank
