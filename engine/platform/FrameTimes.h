// Frame times for developers: each frame's work (events, simulation, drawing), present
// (handing the picture to the display, vsync waits included) and the interval since the
// frame before began, in milliseconds. Written to a
// file, one frame a line, when the environment names one (NAME_FRAME_LOG, NAME the program's
// name in capitals), and shown as an
// overlay of bars when toggled (F3 in the window), so pacing can be checked by eye and by
// script without outside tools.
#pragma once

#include <array>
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
    bool overlay_ = false;
    std::FILE* log_ = nullptr;
};

}  // namespace engine
