#include "tools/assetgen/RunnerSheets.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/RunnerCycles.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

// Puffs kicked up ahead of the skidding sole, each growing, rising and fading over the cycle,
// one after the other, so the loop has no seam.
void drawSkidDust(cairo_t* cr, const Palette& pal, double phase) {
    for (int k = 0; k < 4; ++k) {
        const double t = std::fmod(phase + k / 4.0, 1.0);
        const double r = 3 + 7 * t;
        circle(cr, 112 + 10 * t - 3 * k, kRunnerFrameHeight - 4 - r - 10 * t, r);
        setColor(cr, pal["dust"].withAlpha(0.9 * (1 - t)));
        cairo_fill(cr);
    }
}

// Every frame of a runner sheet has the same size: the hit box is measured from the frame's
// left edge with its width, so a frame of another size would shift it.
void writeRunnerSheet(const JobContext& context, const std::string& name, int count,
                      RunnerPose (*poseAt)(double), bool dust) {
    const Palette& pal = context.palette;
    std::vector<SheetFrame> frames;
    for (int i = 0; i < count; ++i) {
        const double phase = static_cast<double>(i) / count;
        frames.push_back({frameName(name, i), kRunnerFrameWidth, kRunnerFrameHeight,
                          [&pal, phase, poseAt, dust](cairo_t* cr) {
                              drawRunner(cr, pal, poseAt(phase));
                              if (dust) drawSkidDust(cr, pal, phase);
                          }});
    }
    const SheetFiles files = buildSheet(name + ".png", frames);
    context.out.write("gameui/" + name + ".png", files.png);
    context.out.write("gameui/" + name + ".plist", files.plist);
}

}  // namespace

void makeStrollSheet(const JobContext& context) {
    writeRunnerSheet(context, "yidianqianpao", 23, jogPose, false);
}
void makeBrakeSheet(const JobContext& context) {
    writeRunnerSheet(context, "yidianshache", 24, brakePose, true);
}
void makeRunSheet(const JobContext& context) {
    writeRunnerSheet(context, "yidianqianchong", 15, sprintPose, false);
}
void makeJumpSheet(const JobContext& context) {
    writeRunnerSheet(context, "yindiantiao", 43, jumpPose, false);
}

}  // namespace assetgen
