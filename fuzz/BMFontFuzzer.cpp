// Bitmap-font descriptions: any bytes give a font whose numbers lay out without overflow and
// whose pages stay inside the asset folders, or one reason.
#include "FuzzSupport.h"

#include "engine/core/Assets.h"
#include "engine/render/BMFont.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietConsole();
    // Page images are looked up in a folder that is not there: nothing real is ever read.
    static const bool once = [] {
        engine::Assets::clearSearchPaths();
        engine::Assets::setDefaultLocation("/nonexistent-plimzo-fuzz");
        return true;
    }();
    (void)once;
    std::string error;
    auto font = engine::BMFont::parse(fuzzing::bytes(data, size), "fonts/fuzz.fnt", error);
    engine::ImageCache::clear();
    if (!font) {
        if (error.empty()) fuzzing::broken("a refusal without a reason");
        return 0;
    }
    for (const auto& page : font->pages()) {
        if (!page) fuzzing::broken("a null page");
    }
    // The sums a label makes of every glyph: in int, as the layout does.
    int pen = 0;
    uint32_t previous = 0;
    for (const auto& [cp, glyph] : font->glyphs()) {
        const engine::BMGlyph* g = &glyph;
        volatile int right = g->x + g->width;
        volatile int bottom = g->y + g->height;
        volatile int left = pen + g->xoffset;
        volatile int top = font->lineHeight() - g->yoffset - g->height;
        (void)right, (void)bottom, (void)left, (void)top;
        if (previous) pen += font->kerning(previous, cp);
        pen += g->xadvance;
        previous = cp;
        // A label is at most a few thousand glyphs: stop where a real one would.
        if (pen > (1 << 28) || pen < -(1 << 28)) break;
    }
    return 0;
}
