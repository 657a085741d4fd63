/*
 * Lays text out as a row of glyph boxes and draws each as a quad cut from its font page. layout
 * does the work once per text and stores boxes and texture coordinates in label space; draw only
 * transforms and tints them, so moving or recolouring the label needs no new layout.
 */
#include "engine/core/LabelBMFont.h"

#include "engine/render/BMFont.h"
#include "engine/render/Utf8.h"

namespace engine {

LabelBMFont::LabelBMFont(std::string text, std::string fntFile)
    : text_(std::move(text)), fntFile_(std::move(fntFile)) {
    setAnchorPoint({0.5, 0.5});
    font_ = BMFont::get(fntFile_);
    layout();
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void LabelBMFont::layout() {
    ++layoutCount_;
    glyphs_.clear();
    // Without a font the glyph list is already cleared and the size is zero; draw returns early
    // too.
    if (!font_) {
        setContentSize({0, 0});
        return;
    }
    const double lineHeight = font_->lineHeight();
    double pen = 0;
    uint32_t previous = 0;
    for (uint32_t cp : decodeUtf8(text_)) {
        const BMGlyph* g = font_->glyph(cp);
        if (!g) continue;
        // Kerning applies from the second known glyph on. A skipped character leaves previous
        // alone, so its neighbours are kerned as if they were adjacent.
        if (previous) pen += font_->kerning(previous, cp);
        previous = cp;
        const Image& page = *font_->pages()[static_cast<size_t>(g->page)];
        if (g->width > 0 && g->height > 0 && page.width() > 0) {
            PlacedGlyph p;
            // The font's y runs down from the line's top; the label's y runs up from its bottom.
            double top = lineHeight - g->yoffset;
            // With a line height of 40, a yoffset of 6 and a glyph height of 20, top is 34 and the
            // box starts at y = 14.
            p.box = {pen + g->xoffset, top - g->height, static_cast<double>(g->width),
                     static_cast<double>(g->height)};
            p.u0 = static_cast<float>(static_cast<double>(g->x) / page.width());
            p.v0 = static_cast<float>(static_cast<double>(g->y) / page.height());
            p.u1 = static_cast<float>(static_cast<double>(g->x + g->width) / page.width());
            p.v1 = static_cast<float>(static_cast<double>(g->y + g->height) / page.height());
            p.page = g->page;
            glyphs_.push_back(p);
        }
        // The pen also moves for a glyph without pixels, such as a space, which gets no box.
        pen += g->xadvance;
    }
    setContentSize({pen, lineHeight});
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& toWorld) const {
    if (!font_ || getOpacity() == 0) return;
    const Color4B tint{color_.r, color_.g, color_.b, getOpacity()};
    for (const PlacedGlyph& p : glyphs_) {
        Quad q;
        q.corner[0] = toWorld.apply({p.box.minX(), p.box.minY()});
        q.corner[1] = toWorld.apply({p.box.maxX(), p.box.minY()});
        q.corner[2] = toWorld.apply({p.box.maxX(), p.box.maxY()});
        q.corner[3] = toWorld.apply({p.box.minX(), p.box.maxY()});
        const float us[4] = {p.u0, p.u1, p.u1, p.u0};
        // v0 is the glyph's top edge on the page, so it belongs to the upper corners.
        const float vs[4] = {p.v1, p.v1, p.v0, p.v0};
        for (int i = 0; i < 4; ++i) {
            q.u[i] = us[i];
            q.v[i] = vs[i];
        }
        renderer.drawQuad(*font_->pages()[static_cast<size_t>(p.page)], q, tint);
    }
}

}  // namespace engine
