// The rank list from any answer: a list answer, read as the client reads it (no more entries
// than asked for), fills a rank list whose rows and labels stay within their bounds: at most
// the entries asked for, each column's text cut to what it shows and fitted to its column,
// and no label larger than a label may be. Runs from the repository root (res/).
#include "FuzzSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/render/Image.h"
#include "engine/render/SystemFont.h"
#include "engine/render/Utf8.h"
#include "orvendel/rank/RankAnswer.h"
#include "orvendel/rank/RankLayer.h"

#include <cstdlib>

// The font libraries keep caches for the life of the process (as in the tests' suppressions).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libharfbuzz\nleak:libfreetype\nleak:libSDL2_ttf\n";
}

namespace {

constexpr size_t kAsked = 50;  // what the rank list's request asks for

void setUp() {
    static const bool once = [] {
        engine::AppDescription d;
        d.title = d.name = d.application = "plimzo";
        d.organization = "brask";
        d.preferenceMagic = "plimzo-prefs ";
        d.designSize = {1136, 640};
        engine::Application::describe(d);
        engine::Assets::addSearchPath("res/");
        // What the program keeps for its whole life is let go at its end, so that the leak
        // check at exit sees only what an input left behind. The caches are made first, so
        // that they outlive this handler.
        engine::ImageCache::get(orvendel::rank::RankLayer::kEvenRowImage);
        engine::ImageCache::get(orvendel::rank::RankLayer::kOddRowImage);
        engine::SystemFont::lineHeight(orvendel::rank::RankLayer::kFont, 30);
        std::atexit([] {
            engine::Director::get().reset();
            engine::ImageCache::clear();
            engine::SystemFont::clearCache();
        });
        return true;
    }();
    (void)once;
}

void checkRow(const engine::Node& row) {
    for (const auto& image : row.getChildren()) {
        const double imageWidth = image->getContentSize().width;
        const double end = imageWidth > 0 ? imageWidth : row.getContentSize().width;
        for (const auto& child : image->getChildren()) {
            const auto* label = dynamic_cast<const engine::Label*>(child.get());
            if (!label) continue;
            const size_t characters = engine::decodeUtf8(label->getString()).size();
            // A number of 12 characters and the ellipsis, or "Vorlitz" and such a number.
            if (characters > 7 + orvendel::rank::RankLayer::kNumberShown + 1)
                fuzzing::broken("a column shows more than it has room for");
            const auto& drawn = label->image();
            if (drawn && (drawn->width() > engine::Label::kMaxSide ||
                          drawn->height() > engine::Label::kMaxSide))
                fuzzing::broken("a label larger than a label may be");
            const engine::Rect box = label->getBoundingBox();
            if (box.x + box.width > end + 1e-6) fuzzing::broken("a label runs past its row");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietConsole();
    setUp();
    engine::Director::get().reset();
    const std::string body = fuzzing::bytes(data, size);
    const auto answer = orvendel::parseRankAnswer(body, orvendel::RankAnswerKind::List, kAsked);
    if (!answer.ok) return 0;
    if (answer.extras.dataList.size() > kAsked) fuzzing::broken("more entries than asked for");
    if (answer.listEntries < answer.extras.dataList.size())
        fuzzing::broken("fewer entries counted than kept");
    auto list = std::make_shared<orvendel::rank::RankLayer>(
        "", 0, 100, 640, 650, 48, 20, 30, engine::Color3B{0, 0, 0}, "", std::any{}, nullptr);
    list->showList(answer.extras.dataList);
    if (list->listView().itemCount() != answer.extras.dataList.size())
        fuzzing::broken("a row per entry");
    for (size_t i = 0; i < list->listView().itemCount(); ++i) checkRow(*list->listView().item(i));
    return 0;
}
