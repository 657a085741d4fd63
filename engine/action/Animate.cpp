/*
 * Shows a list of sprite frames on a sprite one after another, driven by one clock event per
 * frame. Starting shows frame 0 and schedules the next boundary; each event then advances the
 * index, shows that frame and schedules the following one, until the index passes the last frame
 * and the action ends. Two flags worked out at construction decide how cheaply a frame can be
 * switched. Separate static helpers build frame lists from numbered names.
 */
#include "engine/action/Animate.h"

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>

namespace engine {

Animate::Animate(std::vector<std::shared_ptr<SpriteFrame>> frames, double delaySeconds)
    : delay_(delaySeconds) {
    cursor_.frames = std::move(frames);
    const auto& all = cursor_.frames;
    byIndex_ = std::all_of(all.begin(), all.end(), [](const auto& f) { return f != nullptr; });
    // The null check comes first because this one dereferences the frames; with an empty list the
    // lambda never runs, so all[0] is not read.
    sameSize_ = byIndex_ && std::all_of(all.begin(), all.end(), [&all](const auto& f) {
                    return f->sourceSize.width == all[0]->sourceSize.width &&
                           f->sourceSize.height == all[0]->sourceSize.height;
                });
}

Micros Animate::duration() const {
    // Rounds the whole product, not each delay: 3 frames of 1/60 s give 50000 us, where 3 × 16667
    // would give 50001.
    return static_cast<Micros>(
        std::llround(static_cast<double>(cursor_.frames.size()) * delay_ * 1e6));
}

std::optional<std::string> Animate::frameName(const std::string& pattern, int index) {
    std::string name;
    bool placed = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
            continue;
        }
        // Only "%d" or "%0Nd" (N of 1 to 9), and only once.
        size_t j = i + 1;
        size_t width = 0;
        if (j + 1 < pattern.size() && pattern[j] == '0' && pattern[j + 1] >= '1' &&
            pattern[j + 1] <= '9') {
            width = static_cast<size_t>(pattern[j + 1] - '0');
            j += 2;
        }
        if (placed || j >= pattern.size() || pattern[j] != 'd') return std::nullopt;
        // Widened before negating, since the lowest int has no positive int counterpart.
        std::string digits = std::to_string(index < 0 ? -static_cast<int64_t>(index) : index);
        // The minus sign counts towards the width: -5 with "%04d" becomes "005", then "-005".
        if (digits.size() + (index < 0 ? 1 : 0) < width)
            digits.insert(0, width - digits.size() - (index < 0 ? 1 : 0), '0');
        if (index < 0) digits.insert(0, 1, '-');
        name += digits;
        placed = true;
        i = j;
    }
    if (!placed) return std::nullopt;
    return name;
}

std::vector<std::shared_ptr<SpriteFrame>> Animate::framesFromPattern(const std::string& pattern,
                                                                     int first, int last) {
    std::vector<std::shared_ptr<SpriteFrame>> frames;
    // Whether a name results depends on the pattern alone, so this one check covers each
    // dereference in the loop below.
    if (!frameName(pattern, first)) {
        Console::write("frame name pattern has no single %d or %0Nd: " + pattern);
        return frames;
    }
    for (int i = first; i <= last; ++i)
        frames.push_back(SpriteFrameCache::get(*frameName(pattern, i)));
    return frames;
}

void Animate::show(size_t k) {
    if (!sprite_) return;
    if (!byIndex_) {
        // A null frame leaves the one on show, as setSpriteFrame does.
        sprite_->setSpriteFrame(cursor_.frames[k]);
        return;
    }
    if (cursor_.shownBy != sprite_) {
        // The pointer addresses the cursor but shares ownership of the whole action, so the cursor
        // cannot vanish while it is held.
        sprite_->followFrames(std::shared_ptr<FrameCursor>(shared_from_this(), &cursor_), k);
        return;
    }
    cursor_.index = k;
    if (!sameSize_) sprite_->setContentSize(cursor_.frame()->sourceSize);
}

void Animate::onStart(Micros t) {
    // Null for a target that is not a sprite: show() then does nothing, but the timing still runs.
    sprite_ = dynamic_cast<Sprite*>(target_);
    start_ = t;
    index_ = 0;
    if (cursor_.frames.empty() || duration() <= 0) {
        done(t);
        return;
    }
    show(0);
    Director::get().clock().schedule(*this, frameTime(1), [this] {
        return std::shared_ptr<TimerTarget>(shared_from_this(), this);
    });
}

void Animate::fire(Micros t) {
    ++index_;
    // With 3 frames of 0.1 s, the events at 100000 and 200000 us after the start show frames 1 and
    // 2; the one at 300000 ends the action.
    if (index_ >= cursor_.frames.size()) {
        done(t);
        return;
    }
    show(index_);
    Director::get().clock().schedule(*this, frameTime(index_ + 1), [this] {
        return std::shared_ptr<TimerTarget>(shared_from_this(), this);
    });
}

void Animate::onStop() {
    Director::get().clock().cancel(*this);
}

}  // namespace engine
