#include "engine/render/SpriteFrameCache.h"

#include "engine/core/Assets.h"
#include "engine/core/Console.h"

#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <optional>

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<SpriteFrame>>& frames() {
    static std::map<std::string, std::shared_ptr<SpriteFrame>> f;
    return f;
}

std::shared_ptr<SpriteFrame> emptyFrame() {
    static auto f = SpriteFrame::wholeImage(std::make_shared<Image>("", nullptr));
    return f;
}

// "{{x,y},{w,h}}" and "{x,y}", with or without spaces.
std::optional<std::vector<double>> numbers(const std::string& text, size_t count) {
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            char* end = nullptr;
            out.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    if (out.size() != count) return std::nullopt;
    return out;
}

// The value node that follows <key>name</key> in a plist <dict>.
pugi::xml_node valueOf(pugi::xml_node dict, const char* name) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.text().get()) == name) return k.next_sibling();
    }
    return {};
}

}  // namespace

int SpriteFrameCache::addSpriteFrames(const std::string& plistPath, const std::string& imagePath) {
    auto text = Assets::readText(plistPath);
    if (!text) return 0;
    pugi::xml_document doc;
    if (!doc.load_string(text->c_str())) {
        Console::write("sheet description is not valid XML: " + plistPath);
        return 0;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frameDict = valueOf(root, "frames");
    if (!frameDict || std::string(frameDict.name()) != "dict") {
        Console::write("sheet description has no frames: " + plistPath);
        return 0;
    }
    auto image = ImageCache::get(imagePath);
    int added = 0;
    for (pugi::xml_node k = frameDict.child("key"); k; k = k.next_sibling("key")) {
        std::string name = k.text().get();
        pugi::xml_node d = k.next_sibling();
        auto rect = numbers(valueOf(d, "frame").text().get(), 4);
        if (!rect) rect = numbers(valueOf(d, "textureRect").text().get(), 4);
        if (!rect) {
            Console::write("sheet " + plistPath + ": frame " + name + " has no rectangle");
            continue;
        }
        auto f = std::make_shared<SpriteFrame>();
        f->image = image;
        f->rect = {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]};
        pugi::xml_node rot = valueOf(d, "rotated");
        if (!rot) rot = valueOf(d, "textureRotated");
        f->rotated = rot && std::string(rot.name()) == "true";
        auto off = numbers(valueOf(d, "offset").text().get(), 2);
        if (!off) off = numbers(valueOf(d, "spriteOffset").text().get(), 2);
        if (off) f->offset = {(*off)[0], (*off)[1]};
        auto src = numbers(valueOf(d, "sourceSize").text().get(), 2);
        if (!src) src = numbers(valueOf(d, "spriteSourceSize").text().get(), 2);
        f->sourceSize = src ? Size{(*src)[0], (*src)[1]}
                            : (f->rotated ? Size{f->rect.height, f->rect.width}
                                          : Size{f->rect.width, f->rect.height});
        frames()[name] = f;
        ++added;
    }
    return added;
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::get(const std::string& name) {
    auto it = frames().find(name);
    if (it != frames().end()) return it->second;
    Console::write("sprite frame not found: " + name);
    return emptyFrame();
}

bool SpriteFrameCache::has(const std::string& name) {
    return frames().count(name) > 0;
}

void SpriteFrameCache::clear() {
    frames().clear();
}

}  // namespace engine
