#include "orvendel/TestMainScene.h"

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "orvendel/LevelSelect/SelectScene.h"
#include "orvendel/rank/Test_Rank.h"

namespace orvendel {

using engine::Director;

namespace {

const char* eventName(engine::ListView::Event::Kind kind) {
    switch (kind) {
        case engine::ListView::Event::Kind::Pressed:
            return "pressed";
        case engine::ListView::Event::Kind::Tapped:
            return "tapped";
        case engine::ListView::Event::Kind::Released:
            return "released";
        case engine::ListView::Event::Kind::Scrolled:
            return "scrolled";
    }
    return "event";
}

// A demo scene gets the way back: the back key returns to a new launcher.
std::shared_ptr<engine::Scene> withWayBack(std::shared_ptr<engine::Scene> scene) {
    if (!scene) return nullptr;
    // Acts on the release because the launcher quits on a Back release: a return on the press
    // could leave that same key's release to reach the new launcher and end the program.
    scene->setKeyHandler([](engine::Key key, engine::KeyPhase phase) {
        if (key != engine::Key::Back || phase != engine::KeyPhase::Released) return;
        Director::get().replaceScene(std::make_shared<TestMainScene>());
    });
    return scene;
}

}  // namespace

TestMainScene::TestMainScene() {
    entries_ = {
        {"选关器", [] { return withWayBack(std::make_shared<LevelSelect::SelectScene>()); }},
        {"排行榜", [] { return withWayBack(rank::makeRankScreenScene()); }},
    };
    engine::Size visible = Director::get().getVisibleSize();

    // A light backdrop, so that the black heading reads.
    addChild(std::make_shared<engine::ColorLayer>(kBackdropColour, visible), -2);

    auto heading = std::make_shared<engine::Label>(
        "vertical listView", "", 24, engine::Color3B{0, 0, 0}, engine::TextAlign::Left);
    heading->setAnchorPoint({0, 1});
    heading->setPosition(24, visible.height - 20);
    addChild(heading);

    double left = (visible.width - kListWidth) / 2;
    // Under the list our backdrop is dark, so that the white rows read through the grey.
    auto column = std::make_shared<engine::ColorLayer>(kColumnColour,
                                                       engine::Size{kListWidth, visible.height});
    column->setPosition(left, 0);
    addChild(column, -2);
    auto backdrop = std::make_shared<engine::ColorLayer>(engine::Color4B{128, 128, 128, 128},
                                                         engine::Size{kListWidth, visible.height});
    backdrop->setPosition(left, 0);
    addChild(backdrop, -1);

    list_ = std::make_shared<engine::ListView>(engine::Size{kListWidth, visible.height});
    list_->setPosition(left, 0);
    for (const Entry& entry : entries_) {
        // Each row spans the list's width, its label centred in it.
        auto row = engine::Node::create();
        row->setContentSize({kListWidth, kRowHeight});
        auto label = std::make_shared<engine::Label>(entry.title, "", 20);
        label->setPosition(kListWidth / 2, kRowHeight / 2);
        row->addChild(label);
        list_->pushBackItem(row);
    }
    list_->setEventListener([this](const engine::ListView::Event& e) { onListEvent(e); });
    addChild(list_);

    setKeyHandler([](engine::Key key, engine::KeyPhase phase) {
        if (key == engine::Key::Back && phase == engine::KeyPhase::Released)
            engine::Application::quit();
    });
}

void TestMainScene::onListEvent(const engine::ListView::Event& event) {
    // The sign is tested first, since a negative row cast to size_t would become a huge index.
    if (event.row < 0 || !list_->isItemVisible(static_cast<size_t>(event.row))) {
        engine::Console::write(kNotInViewLine);
        return;
    }
    engine::Console::write(std::string("TestMainScene: ") + eventName(event.kind) + " row " +
                           std::to_string(event.row + 1));
    if (event.kind == engine::ListView::Event::Kind::Tapped)
        open(entries_.at(static_cast<size_t>(event.row)));
}

void TestMainScene::open(const Entry& entry) {
    auto scene = entry.open();
    // A factory that yields null leaves the launcher on screen.
    if (!scene) return;
    Director::get().replaceScene(std::move(scene),
                                 engine::SceneFade{kFadeSeconds, {255, 255, 255}});
}

}  // namespace orvendel
