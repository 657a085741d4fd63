/*
 * Turns a string into one or two images and draws them as quads over the node's content box. The
 * constructor and the setters that affect the rendered text all end in rerender(), which measures,
 * renders, stores the surfaces and sets the content size from them. draw() works only from what
 * rerender() left behind, so a colour or opacity change costs no new rendering.
 */
#include "engine/core/Label.h"

#include "engine/core/Console.h"
#include "engine/core/PrintableText.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {

Label::Label(std::string text, std::string fontFamily, int fontSize, Color3B color, TextAlign align)
    : text_(std::move(text)),
      family_(std::move(fontFamily)),
      fontSize_(fontSize),
      color_(color),
      align_(align) {
    setAnchorPoint({0.5, 0.5});
    rerender();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rerender();
}

void Label::setFontSize(int size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    rerender();
}

void Label::setFontFamily(const std::string& family) {
    if (family == family_) return;
    family_ = family;
    rerender();
}

void Label::setAlignment(TextAlign align) {
    if (align == align_) return;
    // Stored even when nothing is rendered now, so a later setString() with several lines uses the
    // new alignment.
    align_ = align;
    // Alignment only moves lines against each other.
    if (text_.find('\n') != std::string::npos) rerender();
}

void Label::rerender() {
    ++renderCount_;
    // Measured first: drawing a text only to find it too large would already have taken the
    // memory.
    const Size size = SystemFont::measure(text_, family_, fontSize_);
    // Both limits are inclusive and both are needed: 8192 x 512 is exactly kMaxPixels and is
    // drawn, while 8192 x 513 passes the side test but fails on area.
    const bool tooLarge =
        size.width > kMaxSide || size.height > kMaxSide || size.width * size.height > kMaxPixels;
    if (tooLarge) {
        Console::write("label not drawn: " + std::to_string(static_cast<long>(size.width)) + " x " +
                       std::to_string(static_cast<long>(size.height)) + " px is too large for \"" +
                       printableText(text_, 40) + "\"");
    }
    SystemFont::Rendering rendered =
        tooLarge ? SystemFont::Rendering{} : SystemFont::render(text_, family_, fontSize_, align_);
    // The Image object is kept and only its surface changes, so a pointer taken earlier from
    // image() follows the label's text.
    if (image_) {
        image_->replaceSurface(rendered.text);
    } else {
        image_ =
            std::make_shared<Image>("label \"" + printableText(text_, 40) + "\"", rendered.text);
    }
    // Dropped rather than emptied, because draw() takes a non-null pointer to mean there are
    // colour glyphs.
    if (!rendered.colour) {
        colourImage_.reset();
    } else if (colourImage_) {
        colourImage_->replaceSurface(rendered.colour);
    } else {
        colourImage_ = std::make_shared<Image>("label colour \"" + printableText(text_, 40) + "\"",
                                               rendered.colour);
    }
    // A refused text has an empty rendering and so takes the one-line-high branch as well.
    if (image_->width() > 0) {
        setContentSize(
            {static_cast<double>(image_->width()), static_cast<double>(image_->height())});
    } else {
        // Empty text still stands one line high, so that layouts around it do not jump.
        setContentSize({0, static_cast<double>(SystemFont::lineHeight(family_, fontSize_))});
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& toWorld) const {
    if (!image_ || image_->width() == 0 || getOpacity() == 0) return;
    double w = image_->width(), h = image_->height();
    Quad q;
    q.corner[0] = toWorld.apply({0, 0});
    q.corner[1] = toWorld.apply({w, 0});
    q.corner[2] = toWorld.apply({w, h});
    q.corner[3] = toWorld.apply({0, h});
    // Corners run counter-clockwise from the bottom left; v is 1 at the bottom and 0 at the top
    // because node space has y up while the image's rows run downwards.
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        q.u[i] = us[i];
        q.v[i] = vs[i];
    }
    // The text is rendered white: the colour tints it. Colour glyphs keep their own colours.
    renderer.drawQuad(*image_, q, Color4B{color_.r, color_.g, color_.b, getOpacity()});
    if (colourImage_) renderer.drawQuad(*colourImage_, q, Color4B{255, 255, 255, getOpacity()});
}

}  // namespace engine
