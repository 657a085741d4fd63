// Readers for what the generator writes, for the tests: PNG pixels, sheet descriptions,
// BMFont descriptions and decoded MP3 sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace plimzo::test {

// The generated files, as the game finds them (tests run from the repository root).
std::filesystem::path resPath(const std::string& relative);

std::string readBytes(const std::filesystem::path& path);

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // straight RGBA, rows top down

    bool empty() const { return width == 0; }
    const std::uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }
    std::uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
    // The part from (x, y), `w` x `h` px.
    Rgba crop(int x, int y, int w, int h) const;
};

// An image file (PNG or JPEG) decoded to RGBA; empty when it cannot be read.
Rgba loadImage(const std::filesystem::path& path);

struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct SheetFrameInfo {
    FrameRect frame;
    std::string offset;
    bool rotated = true;
    std::string sourceColorRect;
    std::string sourceSize;
};

struct SheetInfo {
    bool parsed = false;
    int format = 0;
    std::string textureFileName;
    int width = 0;  // metadata size
    int height = 0;
    std::map<std::string, SheetFrameInfo> frames;
};

// Reads a property-list sheet description; `parsed` is false when it is not one.
SheetInfo loadSheet(const std::filesystem::path& path);

struct Sound {
    int sampleRate = 0;
    int channels = 0;
    int encoderDelay = -1;            // from the Info tag; -1 when there is none
    int encoderPadding = -1;          // from the Info tag
    std::vector<std::int16_t> left;   // every decoded sample, decoder delay included
    std::vector<std::int16_t> right;  // same as left for mono

    // The samples as a gapless player plays them: the encoder's delay and the decoder's own
    // (529 samples) trimmed off the front, the padding off the end.
    std::vector<std::int16_t> played(bool rightChannel = false) const;
};

// Decodes an MP3 with libmp3lame's decoder; sampleRate is 0 when it cannot be decoded.
Sound decodeMp3(const std::filesystem::path& path);

}  // namespace plimzo::test
