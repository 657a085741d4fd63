#include "orvendel/rank/RankLayer.h"

#include "engine/core/Label.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Sprite.h"
#include "engine/render/Utf8.h"
#include "orvendel/init.h"
#include "orvendel/rank/GameNet.h"

#include <cmath>

namespace orvendel::rank {

namespace {

// A whole number of the entry as an integer: a JSON integer, or a float without a fraction.
std::optional<int64_t> wholeNumber(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Below 9e15, just under 2^53, a double holds every whole number exactly, so the decimal
        // text shows the value received.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

// A field shown as text: numbers in decimal, texts as they are, anything else not at all.
std::optional<std::string> columnText(const nlohmann::json& entry, const char* key) {
    if (!entry.is_object()) return std::nullopt;
    auto it = entry.find(key);
    // A null field is treated like a missing one.
    if (it == entry.end() || it->is_null()) return std::nullopt;
    // Whole numbers are tried first so that 3.0 is shown as "3"; a value such as 2.5 falls through
    // to its JSON spelling.
    if (auto n = wholeNumber(*it)) return std::to_string(*n);
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    return std::nullopt;
}

// The first `characters` characters of `text`, with the ellipsis when anything was cut.
std::string shortened(const std::string& text, size_t characters) {
    bool cut = false;
    std::string shown(engine::utf8Prefix(text, characters, &cut));
    if (cut) shown += RankLayer::kEllipsis;
    return shown;
}

}  // namespace

std::shared_ptr<RankLayer> RankLayer::create(const std::string& bgImg, double x, double y,
                                             double width, double height, double itemHeight,
                                             double padding, int itemFontSize,
                                             engine::Color3B itemFontColor,
                                             const std::string& itemBackImage, std::any nowTarget,
                                             Callback callBackFunc) {
    auto layer = std::make_shared<RankLayer>(bgImg, x, y, width, height, itemHeight, padding,
                                             itemFontSize, itemFontColor, itemBackImage,
                                             std::move(nowTarget), std::move(callBackFunc));
    // The request cannot start in the constructor: fetch calls shared_from_this, which works only
    // once make_shared has given the layer an owner.
    layer->fetch();
    return layer;
}

RankLayer::RankLayer(const std::string& bgImg, double x, double y, double width, double height,
                     double itemHeight, double padding, int itemFontSize,
                     engine::Color3B itemFontColor, std::string itemBackImage, std::any nowTarget,
                     Callback callBackFunc)
    : rowWidth_(width),
      itemHeight_(itemHeight),
      padding_(padding),
      itemFontSize_(itemFontSize),
      itemFontColor_(itemFontColor),
      itemBackImage_(std::move(itemBackImage)),
      nowTarget_(std::move(nowTarget)),
      callBackFunc_(std::move(callBackFunc)),
      lv_(std::make_shared<engine::ListView>(engine::Size{width, height})) {
    lv_->setPosition(x, y);
    if (!bgImg.empty()) lv_->setBackgroundImage(bgImg);
    addChild(lv_);
}

void RankLayer::fetch() {
    // The request holds only a weak reference: a list that has gone ignores its answer.
    std::weak_ptr<RankLayer> self = std::static_pointer_cast<RankLayer>(shared_from_this());
    // getRank reports "start" inside this call, so the owner's callback first runs before create
    // has returned the layer.
    getRank(self, [](const std::any& target, const std::string& status, const RankExtras& extras) {
        // The any must be read as exactly the type stored, a weak_ptr to RankLayer; storing
        // another pointer type in fetch would make this cast give null and drop each status.
        const auto* weak = std::any_cast<std::weak_ptr<RankLayer>>(&target);
        if (!weak) return;
        // The locked pointer keeps the layer alive until onStatus returns, even if the owner's
        // callback lets go of it.
        if (auto layer = weak->lock()) layer->onStatus(status, extras.rankText, extras.dataList);
    });
}

void RankLayer::onStatus(const std::string& status, const std::string& rankText,
                         const nlohmann::json& dataList) {
    // The rank and rows are set before the callback runs, so an owner told of "success" finds the
    // list already filled.
    if (status == "success") {
        nowRank_ = rankText;
        showList(dataList);
    }
    if (callBackFunc_) callBackFunc_(nowTarget_, status);
}

void RankLayer::showList(const nlohmann::json& dataList) {
    if (!dataList.is_array()) return;
    // The count is read before the row is added, so it is the new row's position from 0. Rows are
    // appended and earlier ones stay.
    for (const auto& entry : dataList) lv_->pushBackItem(makeRow(entry, lv_->itemCount()));
}

std::shared_ptr<engine::Node> RankLayer::makeRow(const nlohmann::json& entry,
                                                 size_t position) const {
    std::optional<std::string> index = columnText(entry, "index");
    std::optional<std::string> value = columnText(entry, "value");
    std::optional<std::string> name = entry.is_object() && entry.contains("userName")
                                          ? columnText(entry, "userName")
                                          : std::nullopt;
    if (index) index = shortened(*index, kNumberShown);
    if (value) value = shortened(*value, kNumberShown);
    if (name) {
        braskLog("RankLayer" + engine::printableText(*name, 256));
        name = shortened(*name, kNameShown);
    } else {
        name = kNoNamePrefix + index.value_or("");
    }

    // Without a whole index the row takes its place in the list (from 1) for the parity, so
    // that the rows still alternate.
    std::optional<int64_t> number;
    if (entry.is_object() && entry.contains("index")) number = wholeNumber(entry["index"]);
    const int64_t parity = number.value_or(static_cast<int64_t>(position) + 1);
    auto image = engine::Sprite::create(parity % 2 == 0 ? kEvenRowImage : kOddRowImage);

    auto addColumn = [&](const std::optional<std::string>& text, double x, double room) {
        if (!text) return;
        auto label = std::make_shared<engine::Label>(*text, kFont, itemFontSize_, itemFontColor_,
                                                     engine::TextAlign::Left);
        label->setAnchorPoint({0, 0});
        label->setPosition(x, 0);
        // "WWWWWWWW" is wider than its column: it is drawn smaller rather than over the score.
        const double width = label->getContentSize().width;
        if (room > 0 && width > room) label->setScale(room / width);
        image->addChild(label);
    };
    addColumn(index, padding_, kNameColumn - kColumnGap);
    addColumn(name, padding_ + kNameColumn, kValueColumn - kNameColumn - kColumnGap);
    const double imageWidth = image->getContentSize().width;
    const double rowEnd = imageWidth > 0 ? imageWidth : rowWidth_;
    addColumn(value, padding_ + kValueColumn, rowEnd - (padding_ + kValueColumn) - kColumnGap);

    auto row = std::make_shared<engine::Node>();
    const double width = lv_->getContentSize().width;
    row->setContentSize({width, itemHeight_});
    image->setPosition(width / 2, itemHeight_ / 2);
    row->addChild(image);
    return row;
}

}  // namespace orvendel::rank
