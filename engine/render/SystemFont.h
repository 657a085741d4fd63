// Text in the system's fonts: a family is found through fontconfig, and each string is set
// in the first font of the family's fallback list that has every character of it, so that
// Chinese text renders whatever family was asked for. Needs no window.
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
    // lookup of their own): once set, every family is set in the first of them that has every
    // character of the text, and fontconfig is not asked. Empty goes back to fontconfig.
    static void useShippedFonts(std::vector<Face> faces);

    // Renders `text` (UTF-8, lines split at '\n', each aligned within the widest) in white
    // with anti-aliased alpha, at `size` px. Null for empty text or when no font opens; the
    // caller owns the surface.
    static SDL_Surface* render(const std::string& text, const std::string& family, int size,
                               TextAlign align);

    // The height of one line of text at `size` px in `family` (0 when no font opens).
    static int lineHeight(const std::string& family, int size);

    // Closes every cached font (tests; the process end).
    static void clearCache();
};

}  // namespace engine
