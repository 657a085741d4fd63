// The host of the windowed desktop program, beside the phones' bridges: what a phone's host
// does for the game that a desktop can do too. A toast shows in the window as a short-lived
// label over the running scene, the way a phone's toast looks; shared text goes to the
// clipboard, with a toast saying so. Adverts and the rest stay absent. The headless runner
// installs none, so its runs stay as they were.
#pragma once

#include <memory>
#include <string>

namespace engine {
class Node;
}

namespace host {

class DesktopHost {
public:
    static constexpr double kToastSeconds = 2.0;  // s: how long a toast stays fully shown
    static constexpr double kFadeSeconds = 0.3;   // s: then it fades out over this
    static constexpr const char* kSharedToast = "分享内容已复制到剪贴板";

    virtual ~DesktopHost() = default;
    // Shows `text` over the running scene, replacing a toast still showing.
    virtual void showToast(const std::string& text);
    // Copies `text` to the clipboard and says so in a toast.
    virtual void share(const std::string& text);

    // The toast showing now (tests), or null.
    std::shared_ptr<engine::Node> toast() const { return toast_.lock(); }

private:
    std::weak_ptr<engine::Node> toast_;
};

}  // namespace host
