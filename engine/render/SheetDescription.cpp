#include "engine/render/SheetDescription.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

// No sheet image is this large (images are refused far below it), so a number beyond it can
// only come from damage, and keeping them small keeps every later cast to pixels defined.
constexpr double kLargestNumber = 1 << 20;

enum class Numbers { Absent, Read, Malformed };

// "{{x,y},{w,h}}" and "{x,y}", with or without spaces: exactly `count` numbers between the
// braces and commas. Anything else is malformed.
Numbers numbers(const char* text, size_t count, std::vector<double>& out) {
    out.clear();
    const char* p = text;
    while (*p) {
        char c = *p;
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double value = std::strtod(p, &end);
        // strtod reads nothing from a lone "-" or "."; hex, inf and nan are no pixel counts.
        if (end == p || !std::isfinite(value) || std::fabs(value) > kLargestNumber ||
            (c != '-' && c != '+' && c != '.' && (c < '0' || c > '9')) ||
            std::string_view(p, static_cast<size_t>(end - p)).find_first_of("xXnN") !=
                std::string_view::npos) {
            return Numbers::Malformed;
        }
        out.push_back(value);
        if (out.size() > count) return Numbers::Malformed;
        p = end;
    }
    if (out.empty()) return Numbers::Absent;
    return out.size() == count ? Numbers::Read : Numbers::Malformed;
}

// The value node that follows <key>name</key> in a plist <dict>.
pugi::xml_node valueOf(pugi::xml_node dict, const char* name) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string_view(k.text().get()) == name) return k.next_sibling();
    }
    return {};
}

// The numbers under the first of two keys that is present; Absent when neither is.
Numbers field(pugi::xml_node frame, const char* key, const char* olderKey, size_t count,
              std::vector<double>& out) {
    pugi::xml_node value = valueOf(frame, key);
    if (!value) value = valueOf(frame, olderKey);
    if (!value) return Numbers::Absent;
    return numbers(value.text().get(), count, out);
}

}  // namespace

std::optional<std::vector<SheetFrame>> SheetDescription::parse(const std::string& text,
                                                               std::string& error,
                                                               std::vector<std::string>& skipped) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) {
        error = "is not valid XML";
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frameDict = valueOf(root, "frames");
    if (!frameDict || std::string_view(frameDict.name()) != "dict") {
        error = "has no frames";
        return std::nullopt;
    }
    std::vector<SheetFrame> frames;
    std::vector<double> n;
    for (pugi::xml_node k = frameDict.child("key"); k; k = k.next_sibling("key")) {
        SheetFrame f;
        f.name = k.text().get();
        pugi::xml_node d = k.next_sibling();
        auto malformed = [&](const char* what) {
            error = "is damaged (frame " + f.name + ": " + what + " is not a list of numbers)";
            return std::nullopt;
        };
        Numbers rect = field(d, "frame", "textureRect", 4, n);
        if (rect == Numbers::Malformed) return malformed("frame");
        if (rect == Numbers::Absent) {
            skipped.push_back(f.name);
            continue;
        }
        if (n[2] < 0 || n[3] < 0) return malformed("frame");
        f.rect = {n[0], n[1], n[2], n[3]};
        pugi::xml_node rot = valueOf(d, "rotated");
        if (!rot) rot = valueOf(d, "textureRotated");
        f.rotated = rot && std::string_view(rot.name()) == "true";
        Numbers offset = field(d, "offset", "spriteOffset", 2, n);
        if (offset == Numbers::Malformed) return malformed("offset");
        if (offset == Numbers::Read) f.offset = {n[0], n[1]};
        Numbers source = field(d, "sourceSize", "spriteSourceSize", 2, n);
        if (source == Numbers::Malformed || (source == Numbers::Read && (n[0] < 0 || n[1] < 0)))
            return malformed("sourceSize");
        f.sourceSize = source == Numbers::Read ? Size{n[0], n[1]}
                       : f.rotated             ? Size{f.rect.height, f.rect.width}
                                               : Size{f.rect.width, f.rect.height};
        frames.push_back(std::move(f));
    }
    return frames;
}

}  // namespace engine
