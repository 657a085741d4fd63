/*
 * Parses a text palette into a map from name to colour and answers lookups by name. Loading splits
 * each line into words, turns the hex word into channel values from 0 to 1 and throws at the first
 * malformed entry, so a palette that is returned holds only fully parsed colours.
 */
#include "tools/assetgen/Palette.h"

#include "tools/assetgen/AssetError.h"

#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseHex(const std::string& text, Color& out) {
    // The length check keeps text[i + 1] inside the string below. Alpha stays at its preset 1 in
    // the seven-character form: #ff8000 gives 1, 128 / 255 = 0.502, 0 and 1.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    double channels[4] = {0, 0, 0, 1};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = (hi * 16 + lo) / 255.0;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

Palette Palette::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw AssetError("cannot read " + file.string());
    Palette palette;
    palette.source_ = file.string();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string name;
        std::string hex;
        if (!(words >> name) || name[0] == '#') continue;  // blank or comment line
        Color color;
        if (!(words >> hex) || !parseHex(hex, color)) {
            throw AssetError(file.string() + ":" + std::to_string(number) +
                             ": expected 'name #rrggbb[aa]'");
        }
        // A name listed twice keeps its last colour.
        palette.colors_[name] = color;
    }
    return palette;
}

Color Palette::operator[](const std::string& name) const {
    const auto it = colors_.find(name);
    if (it == colors_.end()) throw AssetError(source_ + " has no colour '" + name + "'");
    return it->second;
}

}  // namespace assetgen
