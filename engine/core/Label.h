// A label in a system font. Its content size is the rendered text's size in design px and
// its anchor is (0.5, 0.5); the text is rendered again only when its text, font or size
// changes (the colour tints the rendered text, not its colour glyphs). Draws as one textured
// quad with its opacity, and a second one for colour glyphs (emoji) when it has any.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/SystemFont.h"

#include <memory>
#include <string>

namespace engine {

class Image;

class Label : public Node {
public:
    // The largest text a label draws, in px: a side of a GPU texture, and a surface of 16 MB.
    // A text that would need more (a megabyte of name on one line) is not drawn at all: one
    // console line says so and the label stays empty, one line high.
    static constexpr int kMaxSide = 8192;
    static constexpr double kMaxPixels = 4.0 * 1024 * 1024;

    Label(std::string text, std::string fontFamily, int fontSize, Color3B color = {},
          TextAlign align = TextAlign::Center);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    void setFontSize(int size);
    int getFontSize() const { return fontSize_; }
    void setFontFamily(const std::string& family);
    const std::string& getFontFamily() const { return family_; }
    void setAlignment(TextAlign align);
    TextAlign getAlignment() const { return align_; }

    // How many times the text has been rendered (tests).
    int renderCount() const { return renderCount_; }
    // The rendered text (0x0 when empty or refused as too large).
    const std::shared_ptr<Image>& image() const { return image_; }
    // The colour glyphs, at the same place and size as image(); null when there are none.
    const std::shared_ptr<Image>& colourImage() const { return colourImage_; }

    std::string className() const override { return "Label"; }
    void draw(Renderer& renderer, const AffineTransform& toWorld) const override;

private:
    void rerender();

    std::string text_;
    std::string family_;
    int fontSize_;
    Color3B color_;
    TextAlign align_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> colourImage_;
    int renderCount_ = 0;
};

}  // namespace engine
