// The sheets and images a run needs, for tests: the real ones from res/ where the build has
// made them, otherwise small stand-ins of the same sizes written to a temporary folder (the
// hit boxes depend on the frame sizes, not on the pixels).
#pragma once

#include "engine/core/Assets.h"
#include "engine/render/SpriteFrameCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace runtest {

struct StandInSheet {
    const char* sheet;    // "gameui/yidianqianpao": .plist and .png
    const char* pattern;  // frame names, "%04d" for the index
    int count;
    int width, height;  // px of every frame
};

inline const StandInSheet runSheets[] = {
    {"gameui/yidianqianpao", "yidianqianpao%04d", 23, 130, 150},
    {"gameui/yidianqianchong", "yidianqianchong%04d", 15, 130, 150},
    {"gameui/yidianshache", "yidianshache%04d", 24, 130, 150},
    {"gameui/yindiantiao", "yindiantiao%04d", 43, 130, 150},
    {"gameui/jiasu", "jiasu%04d", 8, 400, 40},
    {"gameui/jiansu", "jiansu%04d", 8, 400, 40},
    {"gameui/xueyepenjian", "xueyepenjian%04d", 9, 320, 320},
};

struct StandInImage {
    const char* path;
    int width, height;
};

inline const StandInImage runImages[] = {
    {"gameui/spine.png", 60, 60},     {"gameui/ground1.png", 1136, 180},
    {"gameui/back.png", 1136, 640},   {"gameui/cloud.png", 1136, 640},
    {"gameui/back1.png", 1136, 640},  {"gameui/back21.png", 1136, 640},
    {"gameui/back22.png", 1136, 640}, {"gameui/pauseBtn.png", 80, 80},
};

inline void writePng(const std::filesystem::path& file, int w, int h) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 80, 40, 255));
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

inline void writeSheet(const std::filesystem::path& root, const StandInSheet& desc) {
    writePng(root / (std::string(desc.sheet) + ".png"), desc.width, desc.height);
    std::ofstream out(root / (std::string(desc.sheet) + ".plist"));
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict><key>frames</key><dict>\n";
    for (int i = 0; i < desc.count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, desc.pattern, i);
        out << "<key>" << name << "</key><dict><key>frame</key><string>{{0,0},{" << desc.width
            << "," << desc.height
            << "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            << "<key>sourceSize</key><string>{" << desc.width << "," << desc.height
            << "}</string></dict>\n";
    }
    out << "</dict><key>metadata</key><dict><key>textureFileName</key><string>" << desc.sheet
        << ".png</string></dict></dict></plist>\n";
}

// The stand-in folder, removed when the test program ends.
struct StandIns {
    std::filesystem::path root;
    ~StandIns() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

// Where the stand-ins live: made once per process, for each file that res/ lacks.
inline const std::string& standInFolder() {
    static StandIns standIns;
    static const std::string folder = [] {
        standIns.root = std::filesystem::temp_directory_path() /
                        ("plimzo-run-assets-" + std::to_string(::getpid()));
        auto missing = [](const std::string& path) {
            return !std::filesystem::exists("res/" + path);
        };
        for (const auto& s : runSheets) {
            if (missing(std::string(s.sheet) + ".plist")) writeSheet(standIns.root, s);
        }
        for (const auto& i : runImages) {
            if (missing(i.path)) writePng(standIns.root / i.path, i.width, i.height);
        }
        return standIns.root.string() + "/";
    }();
    return folder;
}

// Adds the stand-in folder (if any) to the asset search list and loads the run's sheets.
inline void loadRunAssets() {
    engine::Assets::addSearchPath(standInFolder());
    static bool loaded = false;
    if (loaded) return;
    for (const auto& s : runSheets) {
        engine::SpriteFrameCache::addSpriteFrames(std::string(s.sheet) + ".plist",
                                                  std::string(s.sheet) + ".png");
    }
    loaded = true;
}

}  // namespace runtest
