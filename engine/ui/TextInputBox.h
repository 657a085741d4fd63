// A one-line text input box: a background image (stretched over the box) and the text typed
// into it, UTF-8 throughout. A tap on the box gives it the focus: on phones the platform's
// on-screen keyboard comes up, on the desktop the keyboard types into it and an IME's
// composition (Chinese) shows in place until it is committed. Editing ends on Enter, when a
// touch begins elsewhere, when another box takes the focus, or after the headless script's
// `text` line; the box then reports Ended. Opacity applies to the whole box, so a box at
// opacity 0 takes text without showing anything of its own; with setOpaqueWhileEditing it
// shows itself while it has the focus, the way a phone shows the text above its keyboard,
// so that what is typed can be seen. A caret marks the end of the text while editing.
#pragma once

#include "engine/core/Node.h"
#include "engine/input/TextInput.h"
#include "engine/render/SystemFont.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Label;
class Sprite;

class TextInputBox : public Node, public TextInputTarget {
public:
    enum class EditEvent {
        Began,    // the box took the focus
        Changed,  // the text changed while editing
        Ended,    // editing ended (the box lost the focus)
    };
    using EditHandler = std::function<void(EditEvent, TextInputBox&)>;

    // `backgroundImage` may be empty. Anchored at its centre, like a sprite.
    TextInputBox(Size size, const std::string& backgroundImage);

    void setEditHandler(EditHandler handler) { handler_ = std::move(handler); }
    const std::string& getText() const { return text_; }
    // Replaces the text; reports nothing.
    void setText(const std::string& text);
    void setFont(const std::string& family, int size);
    void setFontColor(Color3B color);
    // Shown while the box is empty and not composing.
    void setPlaceholder(const std::string& text);

    // Whether the box is drawn at full opacity while it has the focus (off by default).
    void setOpaqueWhileEditing(bool opaque);

    // Takes or gives up the focus as a tap would (or Enter).
    void beginEditing();
    void endEditing();
    bool isEditing() const;

    void setOpacity(uint8_t opacity) override;
    void setContentSize(Size size) override;
    void onExit() override;
    std::string className() const override { return "TextInputBox"; }

    // TextInputTarget
    void insertText(const std::string& text) override;
    void setComposition(const std::string& text) override;
    void deleteBackward() override;
    void focusLost() override;
    Rect inputRect() const override { return getWorldBox(); }

    // Space between the box's left edge and its text, design px.
    static constexpr double kTextInset = 12;

private:
    bool handleTouch(TouchPhase phase, const Touch& touch);
    void refresh();
    void applyOpacity();
    void report(EditEvent event);

    std::shared_ptr<Sprite> background_;
    std::shared_ptr<Label> label_;
    std::string text_;
    std::string composition_;
    std::string placeholder_;
    Color3B fontColor_{0, 0, 0};
    bool opaqueWhileEditing_ = false;
    EditHandler handler_;
    int touchId_ = -1;
};

}  // namespace engine
