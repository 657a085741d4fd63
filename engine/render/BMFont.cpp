/*
 * Turns the text of a bitmap font description into a font and keeps one result per path. Each text
 * line is split into a tag and key=value pairs, then checked field by field; the first bad line
 * ends the parse with an error that gives its number. Page images come from the image cache, so a
 * font shares them with other users of the same path. Calling preload() first is optional: it only
 * queues the page images, and get() still reads and checks the description itself.
 */
#include "engine/render/BMFont.h"

#include "engine/core/Assets.h"
#include "engine/core/Console.h"

#include <charconv>
#include <sstream>

namespace engine {

namespace {

// One line of the description: its tag and its key=value pairs (values may be quoted).
struct FntLine {
    std::string tag;
    // A key that is repeated on a line keeps its last value.
    std::map<std::string, std::string> values;
};

// Walks the line once with a single index: `char id=65 x=2` gives the tag "char" and the pairs id
// to "65" and x to "2". Nothing is rejected here; a key without '=' gets an empty value, which
// intField() later refuses as a number.
FntLine splitLine(const std::string& line) {
    FntLine out;
    size_t i = 0;
    // '\r' counts as space because getline leaves it at the end of each line of a file with
    // Windows line ends.
    auto skipSpace = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        out.tag += line[i++];
    while (true) {
        skipSpace();
        if (i >= line.size()) break;
        std::string key;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            key += line[i++];
        std::string value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            // Quotes let a value hold spaces, as file names may. There are no escapes, and a
            // missing closing quote makes the value run to the end of the line.
            if (i < line.size() && line[i] == '"') {
                ++i;
                while (i < line.size() && line[i] != '"') value += line[i++];
                if (i < line.size()) ++i;
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                    value += line[i++];
            }
        }
        out.values[key] = value;
    }
    return out;
}

// No page image is larger than this (larger images are refused), so every position, size,
// offset and advance of a usable font lies within it, and sums of two stay far from overflow.
constexpr int kLargest = 1 << 16;

// Reads an integer field within [min, max]; false when it is absent, not a number or out of
// that range.
bool intField(const FntLine& line, const std::string& key, int& out, int min = -kLargest,
              int max = kLargest) {
    auto it = line.values.find(key);
    if (it == line.values.end()) return false;
    const std::string& v = it->second;
    int value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole value must be a number: "12px" parses as 12 but stops before the end, so it is
    // refused. `out` is written only on success and keeps its default otherwise.
    if (ec != std::errc() || end != v.data() + v.size() || value < min || value > max) return false;
    out = value;
    return true;
}

// The highest code point there is.
constexpr int kLastCodePoint = 0x10FFFF;

// Keeps the slash so that a file name can be appended directly: "fonts/a.fnt" gives "fonts/", and
// a path without a slash gives "".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Holds null for a font that failed to load, so finding an entry does not mean there is a font.
std::map<std::string, std::shared_ptr<const BMFont>>& cache() {
    static std::map<std::string, std::shared_ptr<const BMFont>> fonts;
    return fonts;
}

}  // namespace

void BMFont::preload(const std::string& fntPath) {
    // A cached entry, even a null one, means get() has already dealt with this path.
    if (!ImageCache::isPreloading() || cache().count(fntPath)) return;
    auto full = Assets::resolve(fntPath);
    if (!full) return;
    auto text = Assets::readFile(*full);
    if (!text) return;
    std::vector<std::string> pages;
    std::istringstream in(*text);
    std::string raw;
    while (std::getline(in, raw)) {
        FntLine line = splitLine(raw);
        auto file = line.values.find("file");
        // Applies the same path check as parse(), so a page that parse() would refuse is not
        // decoded ahead either. Ids are not checked here.
        if (line.tag == "page" && file != line.values.end() &&
            Assets::isContainedPath(file->second))
            pages.push_back(folderOf(fntPath) + file->second);
    }
    // These paths are built exactly as in parse(), which matters because the preloader and the
    // image cache match images by the path string.
    ImageCache::preload(pages);
}

std::optional<BMFont> BMFont::parse(const std::string& text, const std::string& fntPath,
                                    std::string& error) {
    BMFont font;
    bool haveCommon = false;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        FntLine line = splitLine(raw);
        auto where = [&] { return "line " + std::to_string(lineNo); };
        if (line.tag == "common") {
            // Only lineHeight has a minimum of 1; base may be zero or negative within the default
            // range.
            if (!intField(line, "lineHeight", font.lineHeight_, 1) ||
                !intField(line, "base", font.base_)) {
                error = where() + ": common needs a positive lineHeight and a base";
                return std::nullopt;
            }
            haveCommon = true;
        } else if (line.tag == "page") {
            int id = 0;
            auto file = line.values.find("file");
            if (!intField(line, "id", id, 0, 255) || file == line.values.end() ||
                file->second.empty()) {
                error = where() + ": page needs an id of 0 to 255 and a file";
                return std::nullopt;
            }
            // The page is looked up beside the description, inside the asset folders only.
            if (!Assets::isContainedPath(file->second)) {
                error = where() + ": page file \"" + file->second +
                        "\" must be a relative path inside the asset folders";
                return std::nullopt;
            }
            // Pages may come in any order and with gaps. If id 2 comes first, the list grows to
            // three entries, and 0 and 1 stay null until their lines come or the gaps are filled
            // after the loop.
            if (static_cast<size_t>(id) >= font.pages_.size())
                font.pages_.resize(static_cast<size_t>(id) + 1);
            // A page image that cannot be loaded does not fail the font: the cache gives an empty
            // image for it.
            font.pages_[static_cast<size_t>(id)] =
                ImageCache::get(folderOf(fntPath) + file->second);
        } else if (line.tag == "char") {
            int id = 0;
            BMGlyph g;
            bool ok =
                intField(line, "id", id, 0, kLastCodePoint) && intField(line, "x", g.x, 0) &&
                intField(line, "y", g.y, 0) && intField(line, "width", g.width, 0) &&
                intField(line, "height", g.height, 0) && intField(line, "xoffset", g.xoffset) &&
                intField(line, "yoffset", g.yoffset) && intField(line, "xadvance", g.xadvance);
            // Page is optional and stays 0 when absent, but a value that is present must be valid.
            if (line.values.count("page") && !intField(line, "page", g.page, 0, 255)) ok = false;
            if (!ok) {
                error = where() +
                        ": char needs an id (a code point), x, y, width and height (0 to " +
                        std::to_string(kLargest) + "), xoffset, yoffset and xadvance (within " +
                        std::to_string(kLargest) + " either way)";
                return std::nullopt;
            }
            // A later line for the same code point replaces the earlier one, and kerning pairs
            // behave the same way.
            font.glyphs_[static_cast<uint32_t>(id)] = g;
        } else if (line.tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!intField(line, "first", first, 0, kLastCodePoint) ||
                !intField(line, "second", second, 0, kLastCodePoint) ||
                !intField(line, "amount", amount)) {
                error = where() + ": kerning needs two code points and an amount within " +
                        std::to_string(kLargest) + " either way";
                return std::nullopt;
            }
            font.kernings_[{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}] = amount;
        }
        // info, chars, kernings and unknown tags carry nothing that the layout needs.
    }
    if (!haveCommon) {
        error = "no common line";
        return std::nullopt;
    }
    if (font.pages_.empty()) {
        error = "no page";
        return std::nullopt;
    }
    // Fills the gaps between page ids with empty images, so that users of pages() need no null
    // check.
    for (auto& page : font.pages_) {
        if (!page) page = std::make_shared<Image>("missing page", nullptr);
    }
    // Checked only after the whole text is read, since a char line may come before its page line.
    // With a single page of id 0, a glyph on page 1 is refused because the list has one entry.
    // This also lets a glyph's page index pages() directly.
    for (const auto& [id, g] : font.glyphs_) {
        if (g.page < 0 || static_cast<size_t>(g.page) >= font.pages_.size()) {
            error = "char " + std::to_string(id) + " is on page " + std::to_string(g.page) +
                    ", which is not there";
            return std::nullopt;
        }
    }
    return font;
}

std::shared_ptr<const BMFont> BMFont::get(const std::string& fntPath) {
    auto it = cache().find(fntPath);
    // Returns a remembered failure too, as null.
    if (it != cache().end()) return it->second;
    std::shared_ptr<const BMFont> font;
    if (auto text = Assets::readText(fntPath)) {
        std::string error;
        if (auto parsed = parse(*text, fntPath, error)) {
            font = std::make_shared<const BMFont>(std::move(*parsed));
        } else {
            Console::write("bitmap font " + fntPath + " is malformed: " + error);
        }
    }
    // Stored whether or not loading worked, so a broken font costs one read and is reported once,
    // until clearCache().
    cache()[fntPath] = font;
    return font;
}

// Fonts still held by callers live on through their shared pointers; the next get() reads the file
// again and makes a separate font.
void BMFont::clearCache() {
    cache().clear();
}

// The pointer leads into the font's own map, so it must not outlive the font. Null means the font
// has no such glyph.
const BMGlyph* BMFont::glyph(uint32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// Order matters: the pair (65, 86) is a different entry from (86, 65).
int BMFont::kerning(uint32_t first, uint32_t second) const {
    auto it = kernings_.find({first, second});
    return it == kernings_.end() ? 0 : it->second;
}

}  // namespace engine
