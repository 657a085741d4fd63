/*
 * Reads a text table with one image per line into a list of entries. Each line is split into
 * words, the first four become file, kind, width and height, and the rest become key=value
 * settings. Blank lines and lines starting with # give no entry, and the first malformed line ends
 * the reading with an error.
 */
#include "tools/assetgen/UiTable.h"

#include "tools/assetgen/AssetError.h"

#include <fstream>

namespace assetgen {

namespace {

// Splits a line into words; "double quotes" keep spaces inside a word.
std::vector<std::string> words(const std::string& line, const std::string& where) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even if nothing follows, so "" yields an empty word. Quotes
            // may also open in the middle: text="Play again" is one word, without its quotes.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            // Only a word that has begun is stored, so a run of spaces or tabs acts as one
            // separator.
            if (inWord) out.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) throw AssetError(where + ": unclosed quote");
    if (inWord) out.push_back(word);
    return out;
}

int size(const std::string& text, const std::string& where) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        // used tells how far the number reached: "12px" stops after two characters and is refused.
        // Zero, negative and over-large values, and the exceptions of std::stoi, all end at the
        // throw below.
        if (used == text.size() && value > 0 && value <= 4096) return value;
    } catch (const std::exception&) {
    }
    throw AssetError(where + ": '" + text + "' is not a size in px");
}

}  // namespace

std::string UiEntry::get(const std::string& key, const std::string& fallback) const {
    const auto it = values.find(key);
    // A key that is present with an empty value returns that empty value, not the fallback.
    return it == values.end() ? fallback : it->second;
}

std::vector<UiEntry> loadUiTable(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw AssetError("cannot read " + file.string());
    std::vector<UiEntry> entries;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so the number matches what an editor shows.
        ++number;
        const std::string where = file.filename().string() + ":" + std::to_string(number);
        const std::vector<std::string> w = words(line, where);
        // The line has been split by now, so quotes have to be balanced even in a comment line.
        if (w.empty() || w[0][0] == '#') continue;
        if (w.size() < 4) throw AssetError(where + ": expected FILE KIND WIDTH HEIGHT");
        UiEntry e;
        e.file = w[0];
        e.kind = w[1];
        e.width = size(w[2], where);
        e.height = size(w[3], where);
        e.where = where;
        for (size_t i = 4; i < w.size(); ++i) {
            // The first = divides key from value, and later ones stay in the value. "text=" is
            // allowed and gives an empty value; "=x" has no key and is refused.
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0)
                throw AssetError(where + ": expected key=value, got '" + w[i] + "'");
            // When a key is repeated on a line, the last value wins.
            e.values[w[i].substr(0, eq)] = w[i].substr(eq + 1);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace assetgen
