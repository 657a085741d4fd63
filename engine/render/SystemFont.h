// Text in the system's fonts: a family is found through fontconfig, and each string is set
// in the first font of the family's fallback list that has every character of it, so that
// Chinese text renders whatever family was asked for. When no font has them all (a name with
// emoji), each run of characters is set in the first font that has it, and colour glyphs
// (emoji) are scaled to the line's height and kept in colour. Needs no window.
#pragma once

#include "engine/core/Geometry.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace engine {

enum class TextAlign { Left, Center, Right };

class SystemFont {
public:
    // The font file (and face index in it) that renders every character of `text` in
    // `family`; the family's best match when no font has them all. Empty when the system has
    // no font at all.
    struct Face {
        std::string file;
        int index = 0;
        friend bool operator==(const Face&, const Face&) = default;
    };
    static Face faceFor(const std::string& family, const std::string& text);

    // Font files that the program ships (the browser and the phones, which have no font
    // lookup of their own): once set, every family is set in them, each text or run in the
    // first of them that has its characters, and fontconfig is not asked. Empty goes back to
    // fontconfig.
    static void useShippedFonts(std::vector<Face> faces);

    // A rendered text: `text` holds the glyphs in white with anti-aliased alpha (to be
    // tinted), `colour` the colour glyphs at the same place in a surface of the same size
    // (not to be tinted), null when the text has none. The caller owns both.
    struct Rendering {
        SDL_Surface* text = nullptr;
        SDL_Surface* colour = nullptr;
    };

    // Renders `text` (UTF-8, lines split at '\n', each aligned within the widest) at `size`
    // px. Both null for empty text or when no font opens.
    static Rendering render(const std::string& text, const std::string& family, int size,
                            TextAlign align);

    // The size in px of the surface render() would make for `text`, found without drawing it
    // (the width exact, the height that of the first font's lines; 0 x 0 for empty text or when
    // no font opens).
    static Size measure(const std::string& text, const std::string& family, int size);

    // The height of one line of text at `size` px in `family` (0 when no font opens).
    static int lineHeight(const std::string& family, int size);

    // Closes every cached font (tests; the process end).
    static void clearCache();
};

}  // namespace engine
