// A label in a bitmap font (BMFont text format). Its content size is (sum of the advances,
// the font's line height) and its anchor (0.5, 0.5); glyph quads come from the page image
// and draw in one batch. A character the font lacks is skipped; a missing or malformed font
// gives one console line and an empty label.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class BMFont;

class LabelBMFont : public Node {
public:
    LabelBMFont(std::string text, std::string fntFile);

    // Lays the glyphs out again only when the text changes.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    const std::string& getFntFile() const { return fntFile_; }

    // Glyphs on show (tests).
    size_t glyphCount() const { return glyphs_.size(); }
    // How many times the text has been laid out (tests).
    int layoutCount() const { return layoutCount_; }

    std::string className() const override { return "LabelBMFont"; }
    void draw(Renderer& renderer, const AffineTransform& toWorld) const override;

private:
    void layout();

    struct PlacedGlyph {
        Rect box;              // in the label's content box, design px
        float u0, v0, u1, v1;  // the glyph's part of the page image
        int page;              // the page image's index
    };
    std::string text_;
    std::string fntFile_;
    std::shared_ptr<const BMFont> font_;
    std::vector<PlacedGlyph> glyphs_;
    Color3B color_;
    int layoutCount_ = 0;
};

}  // namespace engine
