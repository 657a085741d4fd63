/*
 * Turns counter readings of each frame into milliseconds, keeps the latest 120 frames in a ring
 * for the overlay and, while a log is open, writes one line a frame. Readings enter through
 * recordFrame, which passes them to record; drawOverlay only reads the ring. The frame count ties
 * these together: it picks the slot to write, numbers the log lines and tells the overlay where
 * its oldest bar lies.
 */
#include "engine/platform/FrameTimes.h"

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Geometry.h"
#include "engine/core/OutputFile.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine {

FrameTimes::~FrameTimes() {
    if (log_) std::fclose(log_);
}

bool FrameTimes::openLog(const std::string& path) {
    // A second call replaces the log. If the new file cannot be opened, log_ is left null and
    // record writes nothing more.
    if (log_) std::fclose(log_);
    std::string why;
    log_ = openOutputFile(path, why);
    if (!log_) {
        Console::write("frame log cannot be written: " + path + " (" + why + ")");
        return false;
    }
    std::fputs("frame work_ms present_ms interval_ms\n", log_);
    return true;
}

void FrameTimes::openLogFromEnvironment() {
    std::string variable = Application::description().name;
    for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    variable += "_FRAME_LOG";
    const char* path = std::getenv(variable.c_str());
    if (path && *path) openLog(path);
}

void FrameTimes::record(double workMs, double presentMs, double intervalMs) {
    // The slot is taken before the count goes up: frame 121 finds frames_ at 120 and overwrites
    // slot 0, while its log line says 121.
    recent_[static_cast<size_t>(frames_ % kShown)] = {workMs, presentMs};
    ++frames_;
    if (log_) std::fprintf(log_, "%lld %.3f %.3f %.3f\n", frames_, workMs, presentMs, intervalMs);
}

void FrameTimes::recordFrame(uint64_t start, uint64_t drawn, uint64_t presented,
                             uint64_t frequency) {
    auto ms = [&](uint64_t from, uint64_t to) {
        // The subtraction is unsigned: `to` must not precede `from`, or the difference wraps to a
        // huge time.
        return static_cast<double>(to - from) * 1e3 / static_cast<double>(frequency);
    };
    const uint64_t before = presentedBefore_ ? lastPresented_ : start;
    lastPresented_ = presented;
    presentedBefore_ = true;
    record(ms(start, drawn), ms(drawn, presented), ms(before, presented));
}

void FrameTimes::drawOverlay(Renderer& renderer) const {
    if (!overlay_) return;
    // 4 design px a millisecond, up to 50 ms; bars 4 px wide from the left edge.
    constexpr double perMs = 4, width = 4, maxMs = 50, bottom = 4;
    auto bar = [&](double x, double y0, double y1, Color4B c) {
        Vec2 q[4] = {{x, y0}, {x + width - 1, y0}, {x + width - 1, y1}, {x, y1}};
        renderer.fillQuad(q, c);
    };
    Vec2 back[4] = {{0, 0},
                    {kShown * width, 0},
                    {kShown * width, bottom + maxMs * perMs},
                    {0, bottom + maxMs * perMs}};
    renderer.fillQuad(back, {0, 0, 0, 140});
    const long long first = std::max(0LL, frames_ - kShown);
    for (long long f = first; f < frames_; ++f) {
        const Frame& fr = recent_[static_cast<size_t>(f % kShown)];
        double x = static_cast<double>(f - first) * width;
        // The cap is on the sum: work 30 and present 40 draw green up to 30 ms and blue from there
        // to 50. Work of 50 or more leaves blue no height.
        double work = std::min(fr.work, maxMs), present = std::min(fr.work + fr.present, maxMs);
        bar(x, bottom, bottom + work * perMs, {60, 220, 90, 230});
        bar(x, bottom + work * perMs, bottom + present * perMs, {70, 130, 255, 230});
    }
    const double mark = bottom + 1000.0 / 60 * perMs;
    Vec2 line[4] = {{0, mark}, {kShown * width, mark}, {kShown * width, mark + 1}, {0, mark + 1}};
    renderer.fillQuad(line, {255, 255, 255, 200});
}

}  // namespace engine
