// Image files: the size a header declares is read before decoding, and a picture too large
// to hold is refused with one line before it costs any memory.
#include "TestSupport.h"

#include "engine/core/Assets.h"
#include "engine/render/Image.h"
#include "engine/render/ImageHeader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Puts the highest byte first, the order PNG uses: 640 is 0x280 and becomes 00 00 02 80. Each cast
// keeps the low 8 bits of the shifted value.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length field is passed apart from the data, so a case can declare more bytes than it
// supplies. The last four bytes stand where a PNG chunk has its CRC; they stay 0 instead of being
// computed, so the result suits reading a header, not decoding.
std::string pngChunk(const std::string& type, const std::string& data, uint32_t length) {
    return be32(length) + type + data + be32(0);
}

// The chunks of a PNG without its pixels: signature, an IHDR declaring w x h (8-bit RGBA),
// `middle`, and IEND.
std::string pngHeader(uint32_t w, uint32_t h, const std::string& middle = "") {
    // Lengths are given to the string constructors because the IHDR tail holds zero bytes, which
    // would end a plain literal early. Signature 8, IHDR 25 and IEND 12 make 45 bytes when
    // `middle` is empty; the cut cases below depend on that.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           pngChunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5), 13) +
           middle + pngChunk("IEND", "", 0);
}

// The start of a baseline JPEG: SOI, an APP0 segment, then SOF0 declaring w x h.
std::string jpegHeader(uint16_t w, uint16_t h) {
    // The segment length 0x0010 counts its own two bytes but not the marker, hence 18 bytes in
    // all.
    std::string app0 =
        std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    // The extra FF before the marker is a fill byte, which JPEG allows and a reader has to skip.
    // SOF0 stores height before width, high byte first: 1136 x 640 gives 02 80 04 70.
    std::string sof = std::string("\xFF\xFF\xC0\x00\x11\x08", 6) + static_cast<char>(h >> 8) +
                      static_cast<char>(h) + static_cast<char>(w >> 8) + static_cast<char>(w) +
                      std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return std::string("\xFF\xD8", 2) + app0 + sof;
}

// Size limits play no part here: 20000 x 20000 is read as declared, though withinLimits() turns it
// down in the next test. Of the cut files, 20 bytes stop after the width, 40 stop inside IEND, and
// the JPEG's 21 end on the first FF of its SOF0.
TEST(ImageHeaderTest, ReadsTheDeclaredSizeOfPngAndJpegAndRefusesTheRest) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;  // null: refused
        int width, height;
    };
    const Case cases[] = {
        {"png", pngHeader(640, 480), "PNG", 640, 480},
        {"huge png", pngHeader(20000, 20000), "PNG", 20000, 20000},
        {"png of zero width", pngHeader(0, 10), nullptr, 0, 0},
        {"png beyond 2^31", pngHeader(0x80000000u, 10), nullptr, 0, 0},
        {"png cut in its header", pngHeader(640, 480).substr(0, 20), nullptr, 0, 0},
        {"png cut before its end", pngHeader(640, 480).substr(0, 40), nullptr, 0, 0},
        // A chunk that claims 256 MB in a file of a few bytes: the decoder would read them.
        {"png with a chunk longer than the file",
         pngHeader(640, 480, pngChunk("bKGD", "\x00\x01", 0x10000006)), nullptr, 0, 0},
        {"png without IHDR first",
         std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IDAT" + be32(1) + be32(1) +
             std::string(9, '\0'),
         nullptr, 0, 0},
        {"jpeg", jpegHeader(1136, 640), "JPEG", 1136, 640},
        {"jpeg of zero height", jpegHeader(16, 0), nullptr, 0, 0},
        {"jpeg cut before its frame", jpegHeader(16, 16).substr(0, 21), nullptr, 0, 0},
        {"jpeg with a segment length of 0", std::string("\xFF\xD8\xFF\xE0\x00\x00", 6), nullptr, 0,
         0},
        {"gif", "GIF89a\x10\x00\x10\x00", nullptr, 0, 0},
        {"empty", "", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so a reason found here cannot be left over from an earlier one.
        std::string error;
        auto header = ImageHeader::read(c.bytes, error);
        if (!c.format) {
            EXPECT_FALSE(header.has_value());
            EXPECT_FALSE(error.empty());
            continue;
        }
        // Ends the test before an empty optional is dereferenced, and prints the reader's reason.
        ASSERT_TRUE(header.has_value()) << error;
        EXPECT_STREQ(header->format, c.format);
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
    }
}

// 8192 x 2048 and 4096 x 4096 both come to 16777216 pixels and pass. 8192 x 4096 has sides that
// pass but twice the pixels, so it fails on the whole; 8193 x 1 fails on its side alone.
TEST(ImageHeaderTest, TheLimitsHoldEachSideAndTheWhole) {
    const std::tuple<int, int, bool> cases[] = {
        {1456, 610, true}, {8192, 2048, true},  {4096, 4096, true},    {8193, 1, false},
        {1, 8193, false},  {8192, 4096, false}, {20000, 20000, false},
    };
    for (const auto& [w, h, ok] : cases) {
        ImageHeader header{"PNG", w, h};
        EXPECT_EQ(header.withinLimits(), ok) << w << " x " << h;
    }
}

// Gives each test an asset folder of its own and an empty image cache. The cache is shared by the
// whole process, so it is cleared on both sides of a test: an image kept under the same name would
// otherwise be returned without its file being read.
class ImageFileTest : public testsupport::EngineTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        dir = testsupport::makeAssetFolder("images");
        ImageCache::clear();
    }
    void TearDown() override {
        ImageCache::clear();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
};

TEST_F(ImageFileTest, AHugeDeclaredPictureIsRefusedWithOneLineBeforeDecoding) {
    // A header declaring far more than memory holds: decoding it would try to allocate 40 GB.
    std::ofstream(dir / "huge.png", std::ios::binary) << pngHeader(100000, 100000);
    // Capturing starts once the file is written, so the count below covers what get() prints.
    testsupport::ConsoleCapture console;
    auto image = ImageCache::get("huge.png");
    EXPECT_EQ(image->width(), 0);
    EXPECT_EQ(image->surface(), nullptr);
    ASSERT_EQ(console.lines.size(), 1u);
    // Finding the text at 0 means the line starts with it; more may follow.
    EXPECT_EQ(console.lines[0].find("image is too large: " + (dir / "huge.png").string() +
                                    " declares 100000 x 100000 px"),
              0u)
        << console.lines[0];
}

TEST_F(ImageFileTest, ImagesWithinTheLimitsDecodeAndDamagedOnesGiveOneLine) {
    // This file goes through the real encoder because pngHeader() has no pixel data to decode.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 20, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(s, (dir / "small.png").c_str());
    SDL_FreeSurface(s);
    std::ofstream(dir / "text.png") << "not an image at all";
    // The header is sound and its size is small, so the failure comes from decoding and not from
    // the size limit.
    std::ofstream(dir / "cut.png", std::ios::binary) << pngHeader(48, 20);
    std::ofstream(dir / "longchunk.png", std::ios::binary)
        << pngHeader(48, 20, pngChunk("bKGD", "\x00\x01", 0x10000006));
    testsupport::ConsoleCapture console;
    EXPECT_EQ(ImageCache::get("small.png")->width(), 48);
    EXPECT_EQ(ImageCache::get("small.png")->height(), 20);
    EXPECT_TRUE(console.lines.empty());
    for (const char* name : {"text.png", "cut.png", "longchunk.png"}) {
        // Emptied for each name, so that one line is demanded per file and not for the three
        // together.
        console.lines.clear();
        EXPECT_EQ(ImageCache::get(name)->width(), 0) << name;
        ASSERT_EQ(console.lines.size(), 1u) << name;
        EXPECT_EQ(console.lines[0].find("image cannot be decoded: " + (dir / name).string()), 0u)
            << console.lines[0];
    }
}

TEST_F(ImageFileTest, TheGamesOwnImagesAreWithinTheLimits) {
    if (!std::filesystem::exists("res/mainui/mainback.jpg")) GTEST_SKIP() << "res/ not generated";
    testsupport::ConsoleCapture console;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("res")) {
        auto ext = entry.path().extension();
        if (ext != ".png" && ext != ".jpg") continue;
        // The cache takes names relative to the asset folder: res/mainui/mainback.jpg is asked for
        // as mainui/mainback.jpg.
        std::string relative = std::filesystem::relative(entry.path(), "res").string();
        EXPECT_GT(ImageCache::get(relative)->width(), 0) << relative;
    }
    // The message is evaluated only when the check fails, so lines[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(console.lines.empty()) << console.lines[0];
}

}  // namespace
