/*
 * Turns image, sheet description and sound files into plain structs that tests can measure.
 * Failure travels in the returned value: an empty string, a zero width, `parsed` still false or a
 * zero `sampleRate`, so callers check that before using the rest. Sound takes two steps:
 * `decodeMp3` collects the raw samples with the encoder's delay and padding, and `played` later
 * cuts the audible part out of them.
 */
#include "tests/tools/GeneratedFiles.h"

#include <lame.h>
#include <stb_image.h>
#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace plimzo::test {

std::filesystem::path resPath(const std::string& relative) {
    return std::filesystem::path("res") / relative;
}

// A file that cannot be opened gives an empty string, just as an empty file does; `decodeMp3`
// relies on this for its early return.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The rectangle must lie inside the image, since `at` does no range check.
Rgba Rgba::crop(int x0, int y0, int w, int h) const {
    Rgba out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = at(x0 + x, y0 + y);
            // The target index uses the crop's width, not the source's: in a crop 10 px wide,
            // pixel (2, 1) starts at byte (1 * 10 + 2) * 4 = 48.
            std::copy(p, p + 4, &out.pixels[(static_cast<size_t>(y) * w + x) * 4]);
        }
    }
    return out;
}

Rgba loadImage(const std::filesystem::path& path) {
    Rgba image;
    int channels = 0;
    // The final 4 makes stb_image deliver four channels whatever the file holds, which the fixed
    // stride of `at` depends on; `channels` only receives the file's own count.
    unsigned char* data =
        stbi_load(path.string().c_str(), &image.width, &image.height, &channels, 4);
    if (!data) return {};
    image.pixels.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
    stbi_image_free(data);
    return image;
}

namespace {

bool parseRect(const std::string& text, FrameRect& r) {
    // "{{2,3},{40,50}}" gives x 2, y 3, width 40, height 50; a text that yields fewer than four
    // numbers is refused.
    return std::sscanf(text.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.width, &r.height) == 4;
}

// A property-list dictionary's values by key.
std::map<std::string, pugi::xml_node> entries(pugi::xml_node dict) {
    std::map<std::string, pugi::xml_node> out;
    // Keys and values alternate as siblings, so a value is the element right after its key. Keys
    // of nested dictionaries are not visited, and a repeated key keeps its last value.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        out[key.text().get()] = key.next_sibling();
    }
    return out;
}

}  // namespace

SheetInfo loadSheet(const std::filesystem::path& path) {
    SheetInfo sheet;
    pugi::xml_document doc;
    if (!doc.load_file(path.string().c_str())) return sheet;
    const pugi::xml_node root = doc.child("plist").child("dict");
    if (!root) return sheet;
    auto top = entries(root);
    // A missing key yields a null node, which pugixml reads as having no children and empty text,
    // so absent metadata falls through to the size check below.
    auto meta = entries(top["metadata"]);
    sheet.format = meta["format"].text().as_int();
    sheet.textureFileName = meta["textureFileName"].text().get();
    if (std::sscanf(meta["size"].text().get(), "{%d,%d}", &sheet.width, &sheet.height) != 2)
        return sheet;
    for (auto& [name, node] : entries(top["frames"])) {
        auto f = entries(node);
        SheetFrameInfo info;
        // Frames read before a bad one stay in `sheet`, but `parsed` is still false.
        if (!parseRect(f["frame"].text().get(), info.frame)) return sheet;
        info.offset = f["offset"].text().get();
        // A property list writes a boolean as an element named true or false, so the name is read,
        // not the text. A missing entry counts as rotated.
        info.rotated = std::string(f["rotated"].name()) != "false";
        info.sourceColorRect = f["sourceColorRect"].text().get();
        info.sourceSize = f["sourceSize"].text().get();
        sheet.frames[name] = info;
    }
    sheet.parsed = true;
    return sheet;
}

std::vector<std::int16_t> Sound::played(bool rightChannel) const {
    const std::vector<std::int16_t>& all = rightChannel ? right : left;
    // The decoder's 529 samples shift the window without shortening it. With 10000 samples, delay
    // 576 and padding 1000, it starts at 1105, is 8424 long and ends at 9529. With padding below
    // 529 the end would pass the last sample, hence the clamp.
    const long start = encoderDelay + 529;
    const long length = static_cast<long>(all.size()) - encoderDelay - encoderPadding;
    // A delay of -1, meaning no Info tag, gives no samples at all.
    if (encoderDelay < 0 || length <= 0 || start >= static_cast<long>(all.size())) return {};
    const long end = std::min<long>(start + length, static_cast<long>(all.size()));
    return std::vector<std::int16_t>(all.begin() + start, all.begin() + end);
}

Sound decodeMp3(const std::filesystem::path& path) {
    Sound sound;
    const std::string bytes = readBytes(path);
    if (bytes.empty()) return sound;
    hip_t hip = hip_decode_init();
    std::vector<short> l(1152 * 4);
    std::vector<short> r(1152 * 4);
    mp3data_struct header{};
    std::vector<unsigned char> input(bytes.begin(), bytes.end());
    // Feed a little at a time and drain what the decoder can give after each piece: it
    // answers 0 both for "need more" and for a frame that holds no sound (the Info tag).
    auto decode = [&](unsigned char* data, size_t length) {
        int got = hip_decode1_headersB(hip, data, length, l.data(), r.data(), &header,
                                       &sound.encoderDelay, &sound.encoderPadding);
        // Draining ends after two zero answers in a row, and any sound resets the count: answers
        // 0, 1152, 0, 0 stop at the last one. A negative answer ends it at once.
        for (int idle = 0; got >= 0 && idle < 2;) {
            if (got > 0) {
                // For mono only `l` is used, and it is copied to both sides so that `left` and
                // `right` keep equal lengths.
                const std::vector<short>& second = header.stereo == 2 ? r : l;
                sound.left.insert(sound.left.end(), l.begin(), l.begin() + got);
                sound.right.insert(sound.right.end(), second.begin(), second.begin() + got);
                idle = 0;
            } else {
                ++idle;
            }
            got = hip_decode1_headersB(hip, nullptr, 0, l.data(), r.data(), &header,
                                       &sound.encoderDelay, &sound.encoderPadding);
        }
    };
    // The last piece may be shorter: 600 bytes go in as 256, 256 and 88.
    for (size_t pos = 0; pos < input.size(); pos += 256)
        decode(input.data() + pos, std::min<size_t>(256, input.size() - pos));
    hip_decode_exit(hip);
    if (header.header_parsed) {
        sound.sampleRate = header.samplerate;
        sound.channels = header.stereo;
    }
    return sound;
}

}  // namespace plimzo::test
