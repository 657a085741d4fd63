#include "engine/render/SystemFont.h"

#include "engine/core/Console.h"
#include "engine/render/Utf8.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {

namespace {

// The fonts a program ships itself: when set, every family is set in them, in this order.
std::vector<SystemFont::Face>& shippedFaces() {
    static std::vector<SystemFont::Face> faces;
    return faces;
}

TTF_Font* openFont(const SystemFont::Face& face, int size);

// Whether a shipped font has every character of `needed`.
bool shippedFaceHas(const SystemFont::Face& face, const std::vector<uint32_t>& needed) {
    // The size does not change which characters a font has; one small open serves all.
    TTF_Font* font = openFont(face, 12);
    return font && std::all_of(needed.begin(), needed.end(),
                               [&](uint32_t cp) { return TTF_GlyphIsProvided32(font, cp) != 0; });
}

#ifndef __EMSCRIPTEN__
// A family's fonts in fontconfig's order of preference, each with the characters it has.
struct FamilyFonts {
    std::vector<SystemFont::Face> faces;
    std::vector<FcCharSet*> charsets;

    ~FamilyFonts() {
        for (FcCharSet* c : charsets) FcCharSetDestroy(c);
    }
};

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
    fonts.faces.push_back(face);
    fonts.charsets.push_back(FcCharSetCopy(charset));
    return true;
}

// The best match first, then the rest of fontconfig's sorted fallback list.
const FamilyFonts& familyFonts(const std::string& family) {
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
#endif

using FontKey = std::tuple<std::string, int, int>;  // file, face index, size

std::map<FontKey, TTF_Font*>& openFonts() {
    static std::map<FontKey, TTF_Font*> fonts;
    return fonts;
}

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
    fonts[key] = font;
    return font;
}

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

}  // namespace

void SystemFont::useShippedFonts(std::vector<Face> faces) {
    shippedFaces() = std::move(faces);
}

SystemFont::Face SystemFont::faceFor(const std::string& family, const std::string& text) {
    std::vector<uint32_t> needed;
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp >= 0x20) needed.push_back(cp);
    }
    const std::vector<Face>& shipped = shippedFaces();
    if (!shipped.empty()) {
        for (const Face& face : shipped) {
            if (shippedFaceHas(face, needed)) return face;
        }
        return shipped.front();
    }
#ifdef __EMSCRIPTEN__
    static bool said = false;
    if (!std::exchange(said, true))
        Console::write("no font for \"" + family + "\": the page ships none");
    return {};
#else
    const FamilyFonts& fonts = familyFonts(family);
    if (fonts.faces.empty()) return {};
    for (size_t i = 0; i < fonts.faces.size(); ++i) {
        bool all = std::all_of(needed.begin(), needed.end(), [&](uint32_t cp) {
            return FcCharSetHasChar(fonts.charsets[i], cp);
        });
        if (all) return fonts.faces[i];
    }
    return fonts.faces.front();
#endif
}

int SystemFont::lineHeight(const std::string& family, int size) {
    TTF_Font* font = openFont(faceFor(family, ""), size);
    return font ? TTF_FontLineSkip(font) : 0;
}

SDL_Surface* SystemFont::render(const std::string& text, const std::string& family, int size,
                                TextAlign align) {
    if (text.empty()) return nullptr;
    TTF_Font* font = openFont(faceFor(family, text), size);
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    std::vector<std::string> lines = splitLines(text);
    if (lines.size() == 1) return TTF_RenderUTF8_Blended(font, text.c_str(), white);

    std::vector<SDL_Surface*> rendered;
    int width = 0;
    for (const std::string& line : lines) {
        SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), white);
        if (s) width = std::max(width, s->w);
        rendered.push_back(s);
    }
    int skip = TTF_FontLineSkip(font);
    int height = skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
    SDL_Surface* out =
        width > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)
                  : nullptr;
    if (out) {
        // Transparent white, so that anti-aliased edges blended onto it stay white.
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
        for (size_t i = 0; i < rendered.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (!s) continue;
            int x = align == TextAlign::Left    ? 0
                    : align == TextAlign::Right ? width - s->w
                                                : (width - s->w) / 2;
            SDL_Rect dst{x, skip * static_cast<int>(i), s->w, s->h};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(s, nullptr, out, &dst);
        }
    }
    for (SDL_Surface* s : rendered) {
        if (s) SDL_FreeSurface(s);
    }
    return out;
}

void SystemFont::clearCache() {
    for (auto& [key, font] : openFonts()) {
        if (font) TTF_CloseFont(font);
    }
    openFonts().clear();
}

}  // namespace engine
