// The window's own pacing when the display does not pace it: deadlines a whole period apart
// in counter ticks (so 60 Hz holds 16.667 ms, not 16 or 17), a fresh schedule after a late
// frame; and the developers' frame-time log and overlay.
#include "TestSupport.h"

#include "engine/platform/FramePacer.h"
#include "engine/platform/FrameTimes.h"
#include "engine/render/Renderer.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

TEST(FramePacerTest, DeadlinesArePeriodsApartWithoutRoundingToMilliseconds) {
    struct Case {
        uint64_t frequency;
        double hz;
    };
    // The counter rates SDL reports here (nanoseconds) and on other systems.
    const Case cases[] = {{1000000000, 60}, {1000000000, 144}, {10000000, 60}, {3579545, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " ticks/s, " << c.hz << " Hz");
        FramePacer pacer(c.frequency, c.hz);
        const uint64_t start = 5000;
        uint64_t deadline = 0;
        // Every frame takes a quarter of a period of work and then waits for its deadline.
        uint64_t frameStart = start;
        const auto period = static_cast<double>(c.frequency) / c.hz;
        for (int f = 1; f <= 600; ++f) {
            deadline = pacer.deadlineAfter(frameStart);
            EXPECT_NEAR(static_cast<double>(deadline), start + f * period, 1.0) << "frame " << f;
            frameStart = deadline;
        }
        // 600 frames take 600 periods: at 60 Hz 10 s, not 9.6 s (16 ms) or 10.2 s (17 ms).
        EXPECT_NEAR(static_cast<double>(deadline - start) / c.frequency, 600 / c.hz, 1e-6);
    }
}

TEST(FramePacerTest, ALateFrameStartsANewScheduleInsteadOfABurst) {
    FramePacer pacer(1000000, 60);  // microsecond ticks: a period is 16666.67
    uint64_t d1 = pacer.deadlineAfter(0);
    EXPECT_EQ(d1, 16666u);
    // Slightly late (within a period): the schedule holds, the next deadline is on time.
    EXPECT_EQ(pacer.deadlineAfter(20000), 33333u);
    // Three periods late: waiting for old deadlines would give frames back to back.
    uint64_t late = 100000;
    EXPECT_NEAR(static_cast<double>(pacer.deadlineAfter(late)), late + 16666.67, 1.0);
    // After a restart (the window came back) the first frame waits a whole period again.
    pacer.restart();
    EXPECT_NEAR(static_cast<double>(pacer.deadlineAfter(101000)), 101000 + 16666.67, 1.0);
}

class CountingRenderer : public Renderer {
public:
    int fills = 0;
    void drawQuad(const Image&, const Quad&, Color4B) override {}
    void fillQuad(const Vec2[4], Color4B) override { ++fills; }
    void pushClip(const Rect&) override {}
    void popClip() override {}
};

TEST(FrameTimesTest, TheLogHasALineAFrameAndTheOverlayShowsOnlyWhenToggled) {
    auto path = std::filesystem::temp_directory_path() /
                ("plimzo-frame-log-" + std::to_string(::getpid()) + ".txt");
    {
        FrameTimes times;
        ASSERT_TRUE(times.openLog(path.string()));
        times.record(3.25, 13.5, 16.5);
        times.record(4, 12.75, 16.875);
        CountingRenderer hidden;
        times.drawOverlay(hidden);
        EXPECT_EQ(hidden.fills, 0);
        times.toggleOverlay();
        CountingRenderer shown;
        times.drawOverlay(shown);
        // The backdrop, two bars for each of the two frames, the 60 Hz mark.
        EXPECT_EQ(shown.fills, 1 + 2 * 2 + 1);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(path);
    EXPECT_EQ(lines, (std::vector<std::string>{"frame work_ms present_ms interval_ms",
                                               "1 3.250 13.500 16.500", "2 4.000 12.750 16.875"}));
}

TEST(FrameTimesTest, TheIntervalIsTakenAtThePresentNotAtTheFrameStart) {
    auto path = std::filesystem::temp_directory_path() /
                ("plimzo-frame-present-" + std::to_string(::getpid()) + ".txt");
    // Counter readings in µs: frames begin exactly 16.667 ms apart (the pacer's waits), while
    // the presents return 3.3 ms late, then 2.7 ms early.
    struct Frame {
        uint64_t start, drawn, presented;
    };
    const Frame frames[] = {{1000, 5000, 5500}, {17667, 21667, 25467}, {34333, 38333, 39133}};
    {
        FrameTimes times;
        ASSERT_TRUE(times.openLog(path.string()));
        for (const Frame& f : frames) times.recordFrame(f.start, f.drawn, f.presented, 1000000);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(path);
    // The first frame's interval is its own span; then present to present.
    EXPECT_EQ(lines, (std::vector<std::string>{"frame work_ms present_ms interval_ms",
                                               "1 4.000 0.500 4.500", "2 4.000 3.800 19.967",
                                               "3 4.000 0.800 13.666"}));
}

TEST(FrameTimesTest, ALogThatCannotBeWrittenIsOneConsoleLine) {
    // A FIFO that nothing reads would hold the window at its first frame: it is refused.
    std::string dir = (std::filesystem::temp_directory_path() / "plimzo-frames-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, line;
    } cases[] = {
        {"/nonexistent-dir/frames.txt",
         "frame log cannot be written: /nonexistent-dir/frames.txt (No such file or directory)"},
        {fifo, "frame log cannot be written: " + fifo + " (not a regular file)"},
    };
    for (const auto& c : cases) {
        testsupport::ConsoleCapture console;
        FrameTimes times;
        EXPECT_FALSE(times.openLog(c.path));
        times.record(1, 2, 3);  // and frames go on
        EXPECT_EQ(console.lines, (std::vector<std::string>{c.line}));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
