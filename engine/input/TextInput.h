// Where typed text goes. At most one text box has the focus; while one has it the platform
// collects text (the on-screen keyboard on phones, IME composition for Chinese on the
// desktop) and hands it here, and here it goes to the focused box. Everything runs on the
// engine's thread, at the instant the platform's event belongs to.
#pragma once

#include "engine/core/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// What a focusable text box offers to the text input.
class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    // Committed text (UTF-8): one key, or a finished IME composition.
    virtual void insertText(const std::string& text) = 0;
    // The IME's text still being composed (UTF-8; empty once composing stops).
    virtual void setComposition(const std::string& text) = 0;
    // Backspace: removes the last character.
    virtual void deleteBackward() = 0;
    // The box has lost the focus (Enter, a touch elsewhere, another box took it).
    virtual void focusLost() = 0;
    // Where the box is on screen, world design px (the IME puts its window next to it).
    virtual Rect inputRect() const = 0;
};

// The platform's side: start and stop collecting text. The windowed platform installs one;
// without one (headless runs, tests) only script text arrives.
struct TextInputPlatform {
    std::function<void(const Rect& designRect)> start;
    std::function<void()> stop;
};

class TextInput {
public:
    static void setPlatform(TextInputPlatform platform);

    // Gives the focus to `target` (the earlier focused box loses it).
    static void focus(const std::shared_ptr<TextInputTarget>& target);
    // Takes the focus away from `target` if it has it; it hears focusLost.
    static void blur(const TextInputTarget& target);
    // Takes the focus away from whichever box has it.
    static void blurAll();
    // Forgets `target` if it has the focus, without telling it (a box leaving the scene).
    static void drop(const TextInputTarget& target);
    // Forgets the focus without telling anyone (a fresh start).
    static void reset();
    static bool hasFocus(const TextInputTarget& target);
    static bool anyFocus();

    // From the platform: committed text, the composition, Backspace, Enter.
    static void insert(const std::string& text);
    static void compose(const std::string& text);
    static void backspace();
    static void enter();
    // A touch began at `worldPoint`: a focused box that does not contain it loses the focus.
    static void touchBegan(Vec2 worldPoint);

    // The script's `text` verb: types `text` into the focused box and ends editing. Without a
    // focused box it writes one console line and does nothing.
    static void post(const std::string& text);
};

}  // namespace engine
