/*
 * Tracks which text box is focused and passes typed text to it, starting and stopping the
 * platform's text collection as the focus comes and goes. The focus is a weak pointer, so a
 * destroyed box counts as no focus. Calls into the focused box go through a locked pointer, which
 * keeps it alive while its handlers run.
 */
#include "engine/input/TextInput.h"

#include "engine/core/Console.h"

namespace engine {

namespace {

TextInputPlatform& platform() {
    static TextInputPlatform p;
    return p;
}

std::weak_ptr<TextInputTarget>& focused() {
    static std::weak_ptr<TextInputTarget> f;
    return f;
}

void stopPlatform() {
    // The callbacks are empty until a platform is installed, and calling an empty std::function
    // throws.
    if (platform().stop) platform().stop();
}

}  // namespace

void TextInput::setPlatform(TextInputPlatform p) {
    platform() = std::move(p);
}

void TextInput::focus(const std::shared_ptr<TextInputTarget>& target) {
    if (!target) return;
    auto earlier = focused().lock();
    // Focusing the same box again does not restart the platform.
    if (earlier == target) return;
    // Stored before the earlier box hears focusLost, so that box already finds itself unfocused.
    // Moving between boxes does not itself stop the platform; it only starts it again with the new
    // rectangle.
    focused() = target;
    if (earlier) earlier->focusLost();
    // The earlier box's handler may have moved the focus on again.
    if (focused().lock() != target) return;
    if (platform().start) platform().start(target->inputRect());
}

void TextInput::blur(const TextInputTarget& target) {
    auto f = focused().lock();
    if (f.get() != &target) return;
    // Reset first, so that a blur of the same box from inside focusLost finds no match and
    // returns.
    focused().reset();
    stopPlatform();
    f->focusLost();
}

void TextInput::blurAll() {
    if (auto f = focused().lock()) blur(*f);
    focused().reset();
}

void TextInput::drop(const TextInputTarget& target) {
    if (focused().lock().get() != &target) return;
    focused().reset();
    stopPlatform();
}

void TextInput::reset() {
    if (focused().lock()) stopPlatform();
    focused().reset();
}

bool TextInput::hasFocus(const TextInputTarget& target) {
    return focused().lock().get() == &target;
}

bool TextInput::anyFocus() {
    return focused().lock() != nullptr;
}

void TextInput::insert(const std::string& text) {
    if (auto f = focused().lock()) f->insertText(text);
}

void TextInput::compose(const std::string& text) {
    if (auto f = focused().lock()) f->setComposition(text);
}

void TextInput::backspace() {
    if (auto f = focused().lock()) f->deleteBackward();
}

void TextInput::enter() {
    if (auto f = focused().lock()) blur(*f);
}

void TextInput::touchBegan(Vec2 worldPoint) {
    auto f = focused().lock();
    if (f && !f->inputRect().contains(worldPoint)) blur(*f);
}

void TextInput::post(const std::string& text) {
    auto f = focused().lock();
    if (!f) {
        Console::write("text: no text box has the focus; \"" + text + "\" went nowhere");
        return;
    }
    f->insertText(text);
    // Has no effect if insertText has already moved or dropped the focus.
    blur(*f);
}

}  // namespace engine
