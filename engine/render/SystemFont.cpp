#include "engine/render/SystemFont.h"

#include "engine/core/Console.h"
#include "engine/render/Utf8.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {

namespace {

TTF_Font* openFont(const SystemFont::Face& face, int size);

// A family's fonts in order of preference (fontconfig's, or the order the program ships them
// in), with what each can draw.
struct FamilyFonts {
    std::vector<SystemFont::Face> faces;
    // Whether the face draws its glyphs in colour (emoji): set at the size it has, then scaled.
    std::vector<bool> colour;
    // Fonts the program ships have no character sets from fontconfig: the font is asked.
    bool shipped = false;
#ifndef __EMSCRIPTEN__
    std::vector<FcCharSet*> charsets;

    ~FamilyFonts() {
        for (FcCharSet* c : charsets) FcCharSetDestroy(c);
    }
#endif

    // Whether face `i` has a glyph for `cp`.
    bool has(size_t i, uint32_t cp) const {
#ifndef __EMSCRIPTEN__
        if (!shipped) return FcCharSetHasChar(charsets[i], cp);
#endif
        // The size does not change which characters a font has; one small open serves all.
        TTF_Font* font = openFont(faces[i], 12);
        return font && TTF_GlyphIsProvided32(font, cp) != 0;
    }
};

// The fonts a program ships itself: when set, every family is set in them, in this order.
std::unique_ptr<FamilyFonts>& shippedFonts() {
    static std::unique_ptr<FamilyFonts> fonts;
    return fonts;
}

#ifndef __EMSCRIPTEN__
bool addFace(FamilyFonts& fonts, FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
    // Bitmap faces cannot be set at any size.
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
        return false;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset)
        return false;
    SystemFont::Face face{reinterpret_cast<const char*>(file), index};
    if (std::find(fonts.faces.begin(), fonts.faces.end(), face) != fonts.faces.end()) return false;
    FcBool colour = FcFalse;
    FcPatternGetBool(font, FC_COLOR, 0, &colour);
    fonts.faces.push_back(face);
    fonts.charsets.push_back(FcCharSetCopy(charset));
    fonts.colour.push_back(colour == FcTrue);
    return true;
}

// The best match first, then the rest of fontconfig's sorted fallback list; the shipped fonts
// when the program has set them.
const FamilyFonts& familyFonts(const std::string& family) {
    if (const auto& shipped = shippedFonts()) return *shipped;
    static std::map<std::string, std::unique_ptr<FamilyFonts>> cache;
    auto it = cache.find(family);
    if (it != cache.end()) return *it->second;
    auto fonts = std::make_unique<FamilyFonts>();
    static bool fcReady = FcInit() == FcTrue;
    if (fcReady) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            addFace(*fonts, match);
            FcPatternDestroy(match);
        }
        if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < sorted->nfont; ++i) addFace(*fonts, sorted->fonts[i]);
            FcFontSetDestroy(sorted);
        }
        FcPatternDestroy(pattern);
    }
    if (fonts->faces.empty()) Console::write("no system font found for \"" + family + "\"");
    return *cache.emplace(family, std::move(fonts)).first->second;
}
#else
// The page has no font lookup of its own: only the fonts it ships.
const FamilyFonts& familyFonts(const std::string& family) {
    if (const auto& shipped = shippedFonts()) return *shipped;
    static const FamilyFonts none;
    static bool said = false;
    if (!std::exchange(said, true))
        Console::write("no font for \"" + family + "\": the page ships none");
    return none;
}
#endif

using FontKey = std::tuple<std::string, int, int>;  // file, face index, size

std::map<FontKey, TTF_Font*>& openFonts() {
    static std::map<FontKey, TTF_Font*> fonts;
    return fonts;
}

// The cache owns the font: callers must not close it or hold it past clearCache. The empty face
// that faceFor gives when there are no fonts ends here as null.
TTF_Font* openFont(const SystemFont::Face& face, int size) {
    if (face.file.empty() || size <= 0) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Console::write(std::string("fonts unavailable: ") + TTF_GetError());
        return nullptr;
    }
    FontKey key{face.file, face.index, size};
    auto& fonts = openFonts();
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), size, face.index);
    if (!font) Console::write("font cannot be opened: " + face.file + " (" + TTF_GetError() + ")");
    // A failure is stored as null, so a bad file is tried and reported once a size, not at each
    // call.
    fonts[key] = font;
    return font;
}

// Gives one line more than there are breaks: "a\n\nb" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// The first face of `fonts` with every character of `codePoints`, or -1.
int coveringFace(const FamilyFonts& fonts, const std::vector<uint32_t>& codePoints) {
    for (size_t i = 0; i < fonts.faces.size(); ++i) {
        bool all = std::all_of(codePoints.begin(), codePoints.end(),
                               [&](uint32_t cp) { return cp < 0x20 || fonts.has(i, cp); });
        if (all) return static_cast<int>(i);
    }
    return -1;
}

// Code points that only shape the character before them (variation selectors, the joiner,
// skin tones, tags, the keycap): they stay in that character's run.
bool joinsPrevious(uint32_t cp) {
    return (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200D || cp == 0x20E3 ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F);
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A stretch of a line set in one face.
struct Run {
    int face = 0;
    std::string text;
};

// Pictographs drawn as emoji by default, and a character asked to be one (U+FE0F after it):
// set in a colour font when there is one, though a plain font before it may have a
// black-and-white glyph for it.
bool wantsColour(uint32_t cp, uint32_t next) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || next == 0xFE0F;
}

// Splits a line into runs: each character goes to the first face that has it (the first
// colour face for an emoji), unless the run it follows has it too (a word stays in one font).
// A colour face keeps only the characters that shape its emoji or that are emoji themselves,
// so that digits after an emoji are not set in the emoji font. Characters that no face has go
// to the first face, which draws its missing-glyph box.
std::vector<Run> splitRuns(const FamilyFonts& fonts, const std::string& line) {
    std::vector<Run> runs;
    std::vector<uint32_t> cps = decodeUtf8(line);
    for (size_t k = 0; k < cps.size(); ++k) {
        uint32_t cp = cps[k];
        bool colourWanted = wantsColour(cp, k + 1 < cps.size() ? cps[k + 1] : 0);
        int first = -1;
        for (int pass = colourWanted ? 0 : 1; pass < 2 && first < 0; ++pass) {
            for (size_t i = 0; i < fonts.faces.size() && first < 0; ++i) {
                if (pass == 0 && !fonts.colour[i]) continue;
                if (fonts.has(i, cp)) first = static_cast<int>(i);
            }
        }
        int face = first < 0 ? 0 : first;
        if (!runs.empty()) {
            int current = runs.back().face;
            bool covered = cp < 0x20 || fonts.has(static_cast<size_t>(current), cp);
            bool sameKind = fonts.colour[current] == (first >= 0 && fonts.colour[first]);
            if ((covered && sameKind) || joinsPrevious(cp)) face = current;
        }
        if (runs.empty() || runs.back().face != face) runs.push_back({face, {}});
        appendUtf8(runs.back().text, cp);
    }
    return runs;
}

SDL_Surface* newSurface(int width, int height, Uint8 red, Uint8 green, Uint8 blue) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, red, green, blue, 0));
    return s;
}

// A colour glyph run is set at its font's own size (a bitmap font has one); scaled here to
// `height` px, keeping its shape. Frees `run`.
SDL_Surface* scaledTo(SDL_Surface* run, int height) {
    if (!run || run->h == height || run->h <= 0 || height <= 0) return run;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(run, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(run);
    if (!rgba) return nullptr;
    int width = std::max(1, static_cast<int>(std::lround(double(rgba->w) * height / rgba->h)));
    SDL_Surface* out = newSurface(width, height, 0, 0, 0);
    if (out && SDL_SoftStretchLinear(rgba, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    SDL_FreeSurface(rgba);
    return out;
}

// One line set run by run: plain glyphs on the baseline of the tallest plain font, colour
// glyphs as high as the first font's line, both layers of the same size.
SystemFont::Rendering renderRuns(const FamilyFonts& fonts, const std::string& line, int size,
                                 TTF_Font* base) {
    const SDL_Color white{255, 255, 255, 255};
    struct Piece {
        SDL_Surface* surface;
        bool colour;
        int ascent;
    };
    std::vector<Piece> pieces;
    int ascent = TTF_FontAscent(base);
    int descent = -TTF_FontDescent(base);
    int emojiHeight = TTF_FontHeight(base);
    for (const Run& run : splitRuns(fonts, line)) {
        TTF_Font* font = openFont(fonts.faces[static_cast<size_t>(run.face)], size);
        if (!font) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, run.text.c_str(), white);
        if (!s) continue;
        bool colour = fonts.colour[static_cast<size_t>(run.face)];
        if (colour) {
            s = scaledTo(s, emojiHeight);
            if (!s) continue;
            pieces.push_back({s, true, 0});
        } else {
            ascent = std::max(ascent, TTF_FontAscent(font));
            descent = std::max(descent, -TTF_FontDescent(font));
            pieces.push_back({s, false, TTF_FontAscent(font)});
        }
    }
    int width = 0;
    bool anyColour = false;
    for (const Piece& p : pieces) {
        width += p.surface->w;
        anyColour = anyColour || p.colour;
    }
    SystemFont::Rendering out;
    if (width > 0) {
        int height = ascent + descent;
        // Transparent white, so that anti-aliased edges blended onto it stay white.
        out.text = newSurface(width, height, 255, 255, 255);
        if (anyColour) out.colour = newSurface(width, height, 0, 0, 0);
    }
    int x = 0;
    for (const Piece& p : pieces) {
        SDL_Surface* layer = p.colour ? out.colour : out.text;
        if (layer) {
            int y = p.colour ? ascent - TTF_FontAscent(base) : ascent - p.ascent;
            SDL_Rect dst{x, y, p.surface->w, p.surface->h};
            // Colour runs never overlap, so they are copied as they are.
            SDL_SetSurfaceBlendMode(p.surface, p.colour ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(p.surface, nullptr, layer, &dst);
        }
        x += p.surface->w;
        SDL_FreeSurface(p.surface);
    }
    return out;
}

// The plain face that sets all of `text` at once, or -1 when it is set run by run (no face
// has every character, or it has emoji).
int wholeFace(const FamilyFonts& fonts, const std::string& text) {
    std::vector<uint32_t> cps = decodeUtf8(text);
    int whole = coveringFace(fonts, cps);
    if (whole < 0 || fonts.colour[static_cast<size_t>(whole)]) return -1;
    if (std::find(fonts.colour.begin(), fonts.colour.end(), true) != fonts.colour.end()) {
        for (size_t k = 0; k < cps.size(); ++k) {
            if (wantsColour(cps[k], k + 1 < cps.size() ? cps[k + 1] : 0)) return -1;
        }
    }
    return whole;
}

// The width of one line as renderRuns sets it, without drawing it.
int runsWidth(const FamilyFonts& fonts, const std::string& line, int size, TTF_Font* base) {
    int width = 0;
    for (const Run& run : splitRuns(fonts, line)) {
        TTF_Font* font = openFont(fonts.faces[static_cast<size_t>(run.face)], size);
        int w = 0, h = 0;
        if (!font || TTF_SizeUTF8(font, run.text.c_str(), &w, &h) != 0) continue;
        if (fonts.colour[static_cast<size_t>(run.face)] && h > 0) {
            w = std::max(1, static_cast<int>(std::lround(double(w) * TTF_FontHeight(base) / h)));
        }
        width += w;
    }
    return width;
}

}  // namespace

void SystemFont::useShippedFonts(std::vector<Face> faces) {
    auto& shipped = shippedFonts();
    shipped.reset();
    if (faces.empty()) return;
    shipped = std::make_unique<FamilyFonts>();
    shipped->shipped = true;
    shipped->faces = std::move(faces);
    shipped->colour.assign(shipped->faces.size(), false);
}

SystemFont::Face SystemFont::faceFor(const std::string& family, const std::string& text) {
    const FamilyFonts& fonts = familyFonts(family);
    if (fonts.faces.empty()) return {};
    int face = coveringFace(fonts, decodeUtf8(text));
    return fonts.faces[face < 0 ? 0 : static_cast<size_t>(face)];
}

int SystemFont::lineHeight(const std::string& family, int size) {
    TTF_Font* font = openFont(faceFor(family, ""), size);
    return font ? TTF_FontLineSkip(font) : 0;
}

SystemFont::Rendering SystemFont::render(const std::string& text, const std::string& family,
                                         int size, TextAlign align) {
    if (text.empty()) return {};
    const FamilyFonts& fonts = familyFonts(family);
    if (fonts.faces.empty()) return {};
    const int whole = wholeFace(fonts, text);
    const bool byRuns = whole < 0;
    TTF_Font* font = openFont(fonts.faces[byRuns ? 0 : static_cast<size_t>(whole)], size);
    if (!font) return {};
    const SDL_Color white{255, 255, 255, 255};
    std::vector<std::string> lines = splitLines(text);
    if (lines.size() == 1) {
        if (byRuns) return renderRuns(fonts, text, size, font);
        return {TTF_RenderUTF8_Blended(font, text.c_str(), white), nullptr};
    }

    std::vector<Rendering> rendered;
    int width = 0;
    bool anyColour = false;
    for (const std::string& line : lines) {
        Rendering r;
        if (!line.empty()) {
            r = byRuns ? renderRuns(fonts, line, size, font)
                       : Rendering{TTF_RenderUTF8_Blended(font, line.c_str(), white), nullptr};
        }
        if (r.text) width = std::max(width, r.text->w);
        anyColour = anyColour || r.colour;
        rendered.push_back(r);
    }
    int skip = TTF_FontLineSkip(font);
    int height = skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
    Rendering out;
    if (width > 0) {
        // Transparent white, so that anti-aliased edges blended onto it stay white.
        out.text = newSurface(width, height, 255, 255, 255);
        if (anyColour) out.colour = newSurface(width, height, 0, 0, 0);
    }
    for (size_t i = 0; i < rendered.size(); ++i) {
        const Rendering& r = rendered[i];
        if (!r.text || !out.text) continue;
        int x = align == TextAlign::Left    ? 0
                : align == TextAlign::Right ? width - r.text->w
                                            : (width - r.text->w) / 2;
        SDL_Rect dst{x, skip * static_cast<int>(i), r.text->w, r.text->h};
        SDL_SetSurfaceBlendMode(r.text, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(r.text, nullptr, out.text, &dst);
        if (r.colour && out.colour) {
            SDL_Rect cdst{x, skip * static_cast<int>(i), r.colour->w, r.colour->h};
            SDL_SetSurfaceBlendMode(r.colour, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(r.colour, nullptr, out.colour, &cdst);
        }
    }
    for (const Rendering& r : rendered) {
        if (r.text) SDL_FreeSurface(r.text);
        if (r.colour) SDL_FreeSurface(r.colour);
    }
    return out;
}

Size SystemFont::measure(const std::string& text, const std::string& family, int size) {
    if (text.empty()) return {0, 0};
    const FamilyFonts& fonts = familyFonts(family);
    if (fonts.faces.empty()) return {0, 0};
    const int whole = wholeFace(fonts, text);
    TTF_Font* font = openFont(fonts.faces[whole < 0 ? 0 : static_cast<size_t>(whole)], size);
    if (!font) return {0, 0};
    std::vector<std::string> lines = splitLines(text);
    int width = 0;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        int w = 0, h = 0;
        if (whole < 0) {
            w = runsWidth(fonts, line, size, font);
        } else if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) {
            w = 0;
        }
        width = std::max(width, w);
    }
    if (width == 0) return {0, 0};
    // Lines set run by run may stand a few px taller where a fallback font is taller: the
    // measure is for bounds, where that does not matter.
    const int height =
        lines.size() == 1
            ? TTF_FontHeight(font)
            : TTF_FontLineSkip(font) * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
    return {static_cast<double>(width), static_cast<double>(height)};
}

void SystemFont::clearCache() {
    for (auto& [key, font] : openFonts()) {
        if (font) TTF_CloseFont(font);
    }
    // Drops the null entries as well, so fonts that failed to open are tried again.
    openFonts().clear();
}

}  // namespace engine
