// Frame times for developers: each frame's work (events, simulation, drawing), present
// (handing the picture to the display, vsync waits included) and the interval at the display:
// from the moment the frame before was handed over (its present returned) to this frame's,
// in milliseconds. Written to a
// file, one frame a line, when the environment names one (NAME_FRAME_LOG, NAME the program's
// name in capitals), and shown as an
// overlay of bars when toggled (F3 in the window), so pacing can be checked by eye and by
// script without outside tools.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

class Renderer;

class FrameTimes {
public:
    FrameTimes() = default;
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // Starts the log at `path` ("frame work_ms present_ms interval_ms", a line a frame). False,
    // with one console line, when the file cannot be written.
    bool openLog(const std::string& path);
    // The log named by NAME_FRAME_LOG (NAME: the program's name in capitals), if any.
    void openLogFromEnvironment();

    void record(double workMs, double presentMs, double intervalMs);
    // A frame from counter readings (`frequency` ticks a second): when it began, when its
    // picture was drawn, and when its present returned. The interval runs from the present
    // before (for the first frame, from its own start), so that it shows when pictures reach
    // the display, not when frames begin after the pacer's wait.
    void recordFrame(uint64_t start, uint64_t drawn, uint64_t presented, uint64_t frequency);
    void toggleOverlay() { overlay_ = !overlay_; }
    bool overlayShown() const { return overlay_; }
    // Bars of the last frames along the bottom of the visible area: work in green, present
    // in blue on top, a white mark at one 60 Hz frame.
    void drawOverlay(Renderer& renderer) const;

    static constexpr int kShown = 120;
    long long frames() const { return frames_; }

private:
    struct Frame {
        double work = 0, present = 0;
    };
    std::array<Frame, kShown> recent_{};
    long long frames_ = 0;
    uint64_t lastPresented_ = 0;
    bool presentedBefore_ = false;
    bool overlay_ = false;
    std::FILE* log_ = nullptr;
};

}  // namespace engine
