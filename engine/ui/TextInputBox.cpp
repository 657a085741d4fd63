/*
 * Draws one label from three separately kept strings: the committed text, the IME's unfinished
 * composition and the placeholder. A tap asks TextInput for the focus, and text, composition and
 * Backspace then reach the box through its TextInputTarget methods. Each of them changes a string,
 * calls refresh to redraw, and reports to the handler last, if at all. The focus is not stored
 * here: isEditing asks TextInput, so caret and opacity are worked out again at each refresh.
 */
#include "engine/ui/TextInputBox.h"

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"

namespace engine {

namespace {

// The length of the last UTF-8 character of `s` (continuation bytes are 10xxxxxx).
size_t lastCharLength(const std::string& s) {
    // Counts back from the end up to and including the first byte that is not a continuation byte.
    // For "a" followed by the two-byte C3 A9 it counts A9, then C3, and returns 2. An empty string
    // gives 0.
    size_t n = 0;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        ++n;
        if ((static_cast<unsigned char>(*it) & 0xC0) != 0x80) break;
    }
    return n;
}

constexpr Color3B kPlaceholderColor{150, 150, 150};
constexpr Color3B kCompositionColor{70, 110, 200};
constexpr const char* kCaret = "|";

}  // namespace

TextInputBox::TextInputBox(Size size, const std::string& backgroundImage)
    : label_(std::make_shared<Label>("", "sans-serif", 32, fontColor_, TextAlign::Left)) {
    setAnchorPoint({0.5, 0.5});
    if (!backgroundImage.empty()) {
        background_ = Sprite::create(backgroundImage);
        addChild(background_, 0);
    }
    label_->setAnchorPoint({0, 0.5});
    addChild(label_, 1);
    // Comes after both children exist, because setContentSize stretches the background and places
    // the label.
    setContentSize(size);
    setTouchHandler([this](TouchPhase phase, const Touch& t) { return handleTouch(phase, t); });
}

void TextInputBox::setContentSize(Size size) {
    Node::setContentSize(size);
    if (background_) {
        const Size s = background_->getContentSize();
        // An image without a size would divide by zero here. A box 400 wide over an image 200 wide
        // gets a horizontal scale of 2.
        if (s.width > 0 && s.height > 0) {
            background_->setScaleX(size.width / s.width);
            background_->setScaleY(size.height / s.height);
        }
        background_->setPosition(size.width / 2, size.height / 2);
    }
    if (label_) label_->setPosition(kTextInset, size.height / 2);
}

void TextInputBox::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    applyOpacity();
}

void TextInputBox::setOpaqueWhileEditing(bool opaque) {
    opaqueWhileEditing_ = opaque;
    applyOpacity();
}

void TextInputBox::applyOpacity() {
    // The 255 goes only to the children, so getOpacity still holds the value to return to when
    // editing ends.
    const uint8_t shown = opaqueWhileEditing_ && isEditing() ? 255 : getOpacity();
    if (background_) background_->setOpacity(shown);
    label_->setOpacity(shown);
}

void TextInputBox::setText(const std::string& text) {
    text_ = text;
    refresh();
}

void TextInputBox::setFont(const std::string& family, int size) {
    label_->setFontFamily(family);
    label_->setFontSize(size);
}

void TextInputBox::setFontColor(Color3B color) {
    fontColor_ = color;
    refresh();
}

void TextInputBox::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextInputBox::refresh() {
    applyOpacity();
    const std::string caret = isEditing() ? kCaret : "";
    if (text_.empty() && composition_.empty()) {
        // An empty caret means the box is not being edited; with the focus, the caret stands alone
        // in the font colour instead of the placeholder.
        label_->setString(caret.empty() ? placeholder_ : caret);
        label_->setColor(caret.empty() ? kPlaceholderColor : fontColor_);
        return;
    }
    // The composition shows after the committed text until the IME commits it.
    label_->setString(text_ + composition_ + caret);
    label_->setColor(composition_.empty() ? fontColor_ : kCompositionColor);
}

bool TextInputBox::isEditing() const {
    return TextInput::hasFocus(*this);
}

void TextInputBox::beginEditing() {
    if (isEditing()) return;
    // shared_from_this needs a box already owned by a shared_ptr, so this cannot be called from
    // the constructor.
    auto self = std::static_pointer_cast<TextInputBox>(shared_from_this());
    TextInput::focus(self);
    // Began is reported only if the focus was really taken.
    if (!isEditing()) return;
    refresh();
    report(EditEvent::Began);
}

void TextInputBox::endEditing() {
    TextInput::blur(*this);
}

void TextInputBox::onExit() {
    // A box leaving the scene stops taking text; nobody is left to hear that editing ended.
    TextInput::drop(*this);
    composition_.clear();
    refresh();
    // A touch whose end never arrives would otherwise leave its id here, and handleTouch would
    // refuse every later tap.
    touchId_ = -1;
    Node::onExit();
}

void TextInputBox::insertText(const std::string& text) {
    if (text.empty()) return;
    // The committed text takes the composition's place; keeping both would show it twice.
    composition_.clear();
    text_ += text;
    refresh();
    report(EditEvent::Changed);
}

void TextInputBox::setComposition(const std::string& text) {
    composition_ = text;
    refresh();
}

void TextInputBox::deleteBackward() {
    // While composing, Backspace belongs to the IME.
    if (!composition_.empty() || text_.empty()) return;
    // The text is not empty here, so the length is between 1 and size() and the subtraction cannot
    // wrap.
    text_.erase(text_.size() - lastCharLength(text_));
    refresh();
    report(EditEvent::Changed);
}

void TextInputBox::focusLost() {
    composition_.clear();
    refresh();
    report(EditEvent::Ended);
}

void TextInputBox::report(EditEvent event) {
    // The handler may remove the box: keep it alive through the call.
    auto self = shared_from_this();
    if (handler_) handler_(event, *this);
}

bool TextInputBox::handleTouch(TouchPhase phase, const Touch& t) {
    switch (phase) {
        case TouchPhase::Began:
            // One finger at a time: a second touch is refused until the first ends or is
            // cancelled.
            if (touchId_ >= 0) return false;
            touchId_ = t.id;
            return true;
        case TouchPhase::Moved:
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (t.id != touchId_) return false;
            touchId_ = -1;
            // A finger that slides off the box before lifting does not start editing, nor does a
            // cancelled touch.
            if (phase == TouchPhase::Ended && getWorldBox().contains(t.location)) beginEditing();
            return true;
        }
    }
    return false;
}

}  // namespace engine
