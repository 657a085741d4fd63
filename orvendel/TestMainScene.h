// The toolkit's demo launcher: a heading and a short vertical list whose rows open the
// level-select demo and the rank screen, each through a fade via white. The back key on an
// opened demo comes back here; on the launcher it ends the program.
#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/ListView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvendel {

class TestMainScene : public engine::Scene {
public:
    TestMainScene();

    struct Entry {
        std::string title;
        std::function<std::shared_ptr<engine::Scene>()> open;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    engine::ListView& list() const { return *list_; }

    // The list: 200 px wide and as tall as the window, centred; rows 40 px high.
    static constexpr double kListWidth = 200;
    static constexpr double kRowHeight = 40;
    // Our backdrop under the list, beneath its translucent grey: dark enough that the white
    // rows stand out from the two together by more than 4.5 : 1. Elsewhere it stays light,
    // for the black heading.
    static constexpr engine::Color4B kColumnColour{60, 60, 68, 255};
    static constexpr engine::Color4B kBackdropColour{236, 236, 232, 255};
    // The fade between the launcher and a demo, seconds, via white.
    static constexpr double kFadeSeconds = 0.6;

    // The line for an event that names no row in view.
    static constexpr const char* kNotInViewLine =
        "TestMainScene: item is not in the view rectangle";

    std::string className() const override { return "TestMainScene"; }

private:
    void onListEvent(const engine::ListView::Event& event);
    void open(const Entry& entry);

    std::vector<Entry> entries_;
    std::shared_ptr<engine::ListView> list_;
};

}  // namespace orvendel
