// Images that are decoded only when drawn: their sizes come from their files' headers, a file
// whose chunks or segments hold together is not decoded at all, and a damaged one gives the
// same console line, at the same moment, as when every image is decoded on first use.
#include "TestSupport.h"

#include "engine/core/Assets.h"
#include "engine/render/Image.h"
#include "engine/render/JpegCheck.h"
#include "engine/render/PngCheck.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

uint32_t crc32Of(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A chunk with its length and a right checksum.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32Of(type + data));
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Where a PNG's chunk of `type` starts (its length field).
size_t chunkAt(const std::string& png, const std::string& type) {
    return png.find(type) - 4;
}

// The PNG with one byte of a chunk's data changed; its checksum made right again if asked.
std::string withByte(std::string png, const std::string& type, size_t offset, char value,
                     bool fixChecksum) {
    const size_t at = chunkAt(png, type);
    const uint32_t length = (static_cast<unsigned char>(png[at]) << 24) |
                            (static_cast<unsigned char>(png[at + 1]) << 16) |
                            (static_cast<unsigned char>(png[at + 2]) << 8) |
                            static_cast<unsigned char>(png[at + 3]);
    png[at + 8 + offset] = value;
    if (fixChecksum) png.replace(at + 8 + length, 4, be32(crc32Of(png.substr(at + 4, 4 + length))));
    return png;
}

// The PNG with `inserted` right after its IHDR chunk.
std::string afterHeader(std::string png, const std::string& inserted) {
    return png.insert(chunkAt(png, "IHDR") + 12 + 13, inserted);
}

// A JPEG's marker segment of `marker`, from its 0xFF.
size_t segmentAt(const std::string& jpeg, unsigned char marker) {
    for (size_t at = 2; at + 1 < jpeg.size(); ++at) {
        if (static_cast<unsigned char>(jpeg[at]) == 0xFF &&
            static_cast<unsigned char>(jpeg[at + 1]) == marker)
            return at;
    }
    return std::string::npos;
}

class ImageDecodeWhenDrawnTest : public testsupport::EngineTest {
protected:
    std::filesystem::path dir;
    std::string png, jpeg;  // well-formed files of a 40 x 24 picture

    void SetUp() override {
        EngineTest::SetUp();
        dir = testsupport::makeAssetFolder("decode-when-drawn");
        ImageCache::clear();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 24, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 24; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < 40; ++x) {
                const uint8_t px[4] = {static_cast<uint8_t>(6 * x), static_cast<uint8_t>(10 * y),
                                       128, 255};
                std::memcpy(row + 4 * x, px, 4);
            }
        }
        IMG_SavePNG(s, (dir / "good.png").c_str());
        IMG_SaveJPG(s, (dir / "good.jpg").c_str(), 90);
        SDL_FreeSurface(s);
        png = readAll(dir / "good.png");
        jpeg = readAll(dir / "good.jpg");
    }
    void TearDown() override {
        ImageCache::setDecodeWhenDrawn(false);
        ImageCache::clear();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }

    struct Loaded {
        std::vector<std::string> lines;
        int width = 0, height = 0;
        bool holdsPixels = false;
        std::vector<uint8_t> pixels;  // as decoded when asked for
    };
    Loaded load(const std::string& name, bool whenDrawn) {
        ImageCache::clear();
        ImageCache::setDecodeWhenDrawn(whenDrawn);
        testsupport::ConsoleCapture console;
        auto image = ImageCache::get(name);
        Loaded r{console.lines, image->width(), image->height(), image->holdsPixels(), {}};
        if (SDL_Surface* s = image->surface()) {
            for (int y = 0; y < s->h; ++y) {
                const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
                r.pixels.insert(r.pixels.end(), row, row + static_cast<ptrdiff_t>(s->w) * 4);
            }
        }
        return r;
    }
};

TEST_F(ImageDecodeWhenDrawnTest, DamagedOrNotAFileGivesTheSameLinesAsWhenEveryImageIsDecoded) {
    struct Case {
        const char* name;
        std::string bytes;          // empty: no such file
        std::optional<bool> holds;  // what the check says, where it reads the file
        bool lineExpected;
    };
    const Case cases[] = {
        {"good.png", png, true, false},
        {"good.jpg", jpeg, true, false},
        {"idat-flipped.png", withByte(png, "IDAT", 5, '\x55', false), false, true},
        {"ihdr-depth.png", withByte(png, "IHDR", 8, '\x07', true), false, true},
        {"zlib-header.png", withByte(png, "IDAT", 0, '\x79', true), false, true},
        {"unknown-critical.png", afterHeader(png, chunk("ABCD", "xy")), false, true},
        // A damaged ancillary chunk is skipped by the decoder: the picture stands.
        {"ancillary-crc.png", afterHeader(png, be32(3) + "tEXt" + std::string("a\0b", 3) + be32(1)),
         true, false},
        {"no-palette.png", withByte(png, "IHDR", 9, '\x03', true), false, true},
        {"cut.png", png.substr(0, png.size() - 30), std::nullopt, true},
        {"text.png", "not an image at all", std::nullopt, true},
        {"huge.png", withByte(png, "IHDR", 0, '\x7F', true), std::nullopt, true},
        {"missing.png", "", std::nullopt, true},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), false, true},
        {"bad-huffman.jpg", std::string(jpeg).replace(segmentAt(jpeg, 0xC4) + 4, 1, "\x27"), false,
         true},
        {"no-frame.jpg", std::string(jpeg).replace(segmentAt(jpeg, 0xC0) + 1, 1, "\xE5"),
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        if (c.holds) {
            const bool isPng = std::string(c.name).ends_with(".png");
            EXPECT_EQ(isPng ? PngCheck::holdsTogether(c.bytes) : JpegCheck::holdsTogether(c.bytes),
                      *c.holds);
        }
        const Loaded all = load(c.name, false);
        const Loaded drawn = load(c.name, true);
        EXPECT_EQ(drawn.lines, all.lines);
        EXPECT_EQ(all.lines.size(), c.lineExpected ? 1u : 0u);
        EXPECT_EQ(drawn.width, all.width);
        EXPECT_EQ(drawn.height, all.height);
        // Nothing decoded is kept until something asks for it; then the pixels are the same.
        EXPECT_FALSE(drawn.holdsPixels);
        EXPECT_EQ(drawn.pixels, all.pixels);
        if (!c.lineExpected) {
            EXPECT_EQ(drawn.pixels.size(), 40u * 24u * 4u);
        }
    }
}

TEST_F(ImageDecodeWhenDrawnTest, TheGamesOwnImagesHoldTogetherSoNoneIsDecodedAhead) {
    if (!std::filesystem::exists("res/mainui/mainback.jpg")) GTEST_SKIP() << "res/ not generated";
    int images = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("res")) {
        const auto ext = entry.path().extension();
        if (ext != ".png" && ext != ".jpg") continue;
        const std::string bytes = readAll(entry.path());
        EXPECT_TRUE(ext == ".png" ? PngCheck::holdsTogether(bytes)
                                  : JpegCheck::holdsTogether(bytes))
            << entry.path();
        ++images;
    }
    EXPECT_GT(images, 50);
}

}  // namespace
