// The self-fetching rank list: a vertical list of the overall rank list. Made with create(),
// it asks the rank service for the list at once (getRank), fills its rows when the answer
// arrives, keeps the player's rank text, and forwards every status ("start", "error",
// "success") to its owner; the owner reads the rank with getUserRank(). "start" reaches the
// owner before create() returns. A list that is discarded before its answer arrives ignores
// the answer.
#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/ListView.h"

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvendel::rank {

class RankLayer : public engine::Layer {
public:
    // The owner's status callback: (nowTarget, status).
    using Callback = std::function<void(const std::any& nowTarget, const std::string& status)>;

    // Row images by the parity of the entry's index.
    static constexpr const char* kEvenRowImage = "gameui/toplabelback1.png";
    static constexpr const char* kOddRowImage = "gameui/toplabelback2.png";
    // The name of an entry without one is this word followed by its index.
    static constexpr const char* kNoNamePrefix = "Vorlitz";
    // Offsets of the name and the score columns from the index column, px.
    static constexpr double kNameColumn = 70;
    static constexpr double kValueColumn = 310;
    static constexpr const char* kFont = "Arial";
    // What a column shows of a text from the service: a name its first 8 characters, a
    // number (index, value) its first 12, each followed by kEllipsis when cut. A column's
    // text wider than the column is drawn smaller to fit it.
    static constexpr size_t kNameShown = 8;
    static constexpr size_t kNumberShown = 12;
    static constexpr const char* kEllipsis = "…";
    // The room kept between a column's text and the next column, px.
    static constexpr double kColumnGap = 16;

    // `bgImg` empty: no background. (`x`, `y`, `width`, `height`): the list's rectangle in
    // the RankLayer's coordinates. Rows are `width` x `itemHeight`; their labels start at
    // `padding`. `itemBackImage` is kept but every row's image follows its index's parity.
    static std::shared_ptr<RankLayer> create(const std::string& bgImg, double x, double y,
                                             double width, double height, double itemHeight,
                                             double padding, int itemFontSize,
                                             engine::Color3B itemFontColor,
                                             const std::string& itemBackImage, std::any nowTarget,
                                             Callback callBackFunc);

    // Use create(): the constructor makes the list but does not fetch it.
    RankLayer(const std::string& bgImg, double x, double y, double width, double height,
              double itemHeight, double padding, int itemFontSize, engine::Color3B itemFontColor,
              std::string itemBackImage, std::any nowTarget, Callback callBackFunc);

    // The rank text of the last successful answer; nothing before one.
    const std::optional<std::string>& getUserRank() const { return nowRank_; }
    // Appends one row per entry of `dataList` (an array of objects with index, userName and
    // value; anything else adds nothing). Missing fields leave their column empty.
    // Texts are cut and fitted to their columns (see kNameShown).
    void showList(const nlohmann::json& dataList);

    engine::ListView& listView() const { return *lv_; }
    const std::string& itemBackImage() const { return itemBackImage_; }
    std::string className() const override { return "RankLayer"; }

private:
    void fetch();
    void onStatus(const std::string& status, const std::string& rankText,
                  const nlohmann::json& dataList);
    std::shared_ptr<engine::Node> makeRow(const nlohmann::json& entry, size_t position) const;

    double rowWidth_;
    double itemHeight_;
    double padding_;
    int itemFontSize_;
    engine::Color3B itemFontColor_;
    std::string itemBackImage_;
    std::any nowTarget_;
    Callback callBackFunc_;
    std::optional<std::string> nowRank_;
    std::shared_ptr<engine::ListView> lv_;
};

}  // namespace orvendel::rank
