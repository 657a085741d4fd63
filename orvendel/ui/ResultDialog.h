// The result toast: a small panel with one line of text that slides up from below the
// screen, settles, holds a moment and fades away (about 0.9 s in all). It starts hidden;
// show() plays it. The positions are fixed design coordinates, not following the screen.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

#include <memory>
#include <string>

namespace orvendel {

class ResultDialog : public engine::Layer {
public:
    // Builds the toast hidden: the panel "resultDialog.png" at (400, 240), the text at the
    // panel's centre.
    ResultDialog();

    // Puts `str` on the panel at (400, -100), fully opaque, moves it to (400, 100) in 0.5 s
    // with back-out easing, logs "move completed", then holds 0.2 s and fades panel and text
    // out together over 0.2 s. Animations of an earlier show keep running beside the new
    // ones (they are not stopped).
    void show(const std::string& str);

    std::string className() const override { return "ResultDialog"; }

    std::shared_ptr<engine::Sprite> bg;     // the panel
    std::shared_ptr<engine::Label> scores;  // the text: a child of bg, faded on its own
};

}  // namespace orvendel
