#include "engine/render/SpriteFrameCache.h"

#include "engine/core/Assets.h"
#include "engine/core/Console.h"
#include "engine/render/SheetDescription.h"

#include <map>
#include <set>

namespace engine {

namespace {

struct Cache {
    std::map<std::string, std::shared_ptr<SpriteFrame>> frames;
    // Name prefix -> the size that frames of that name are expected to have.
    std::map<std::string, Size> expectedSizes;
    // Missing names already reported: a frame asked for every tick is reported once.
    std::set<std::string> reported;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::shared_ptr<Image> noImage() {
    static auto image = std::make_shared<Image>("", nullptr);
    return image;
}

// An empty frame: of the expected size when the name's prefix has one, else 0 x 0.
std::shared_ptr<SpriteFrame> standIn(const std::string& name) {
    Size size;
    size_t longest = 0;
    for (const auto& [prefix, expected] : cache().expectedSizes) {
        if (name.starts_with(prefix) && prefix.size() >= longest) {
            size = expected;
            longest = prefix.size();
        }
    }
    auto f = std::make_shared<SpriteFrame>();
    f->image = noImage();
    f->sourceSize = size;
    f->rect = {0, 0, size.width, size.height};
    return f;
}

}  // namespace

int SpriteFrameCache::addSpriteFrames(const std::string& plistPath, const std::string& imagePath) {
    auto text = Assets::readText(plistPath);
    if (!text) return 0;
    std::string error;
    std::vector<std::string> skipped;
    auto parsed = SheetDescription::parse(*text, error, skipped);
    if (!parsed) {
        // One line for the whole sheet: a damaged description adds none of its frames.
        Console::write("sheet description " + error + ": " + plistPath);
        return 0;
    }
    for (const auto& name : skipped)
        Console::write("sheet " + plistPath + ": frame " + name + " has no rectangle");
    auto image = ImageCache::get(imagePath);
    for (auto& frame : *parsed) {
        auto f = std::make_shared<SpriteFrame>();
        f->image = image;
        f->rect = frame.rect;
        f->rotated = frame.rotated;
        f->offset = frame.offset;
        f->sourceSize = frame.sourceSize;
        cache().frames[frame.name] = f;
    }
    return static_cast<int>(parsed->size());
}

void SpriteFrameCache::expectSize(const std::string& namePrefix, Size size) {
    cache().expectedSizes[namePrefix] = size;
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::get(const std::string& name) {
    auto it = cache().frames.find(name);
    if (it != cache().frames.end()) return it->second;
    if (cache().reported.insert(name).second) Console::write("sprite frame not found: " + name);
    return standIn(name);
}

bool SpriteFrameCache::has(const std::string& name) {
    return cache().frames.count(name) > 0;
}

void SpriteFrameCache::clear() {
    cache() = Cache{};
}

}  // namespace engine
