// The runner: a small ninja with a red scarf, drawn from a simple skeleton. A pose gives the
// joint angles; the figure is built from them with forward kinematics, so every frame of
// every cycle is the same character.
#pragma once

#include "tools/assetgen/Palette.h"

#include <cairo.h>

namespace assetgen {

struct RunnerPose {
    double lean = 0;           // torso tilt from upright, degrees, forward positive
    double thigh[2] = {0, 0};  // thigh from straight down, degrees, forward positive ([0] near leg)
    double knee[2] = {0, 0};   // knee bend, degrees: the shin folds backwards
    double foot[2] = {0, 0};   // foot tilt, degrees, toes up positive
    double arm[2] = {0, 0};    // upper arm from straight down, degrees, forward positive
    double elbow[2] = {0, 0};  // elbow bend, degrees: the forearm folds forwards
    double spin = 0;           // whole-body turn about the belly, degrees, clockwise positive
    double scarfLift = 10;     // scarf tails above horizontal, degrees
    double scarfPhase = 0;     // scarf wave phase, 0..1 (one full wave)
    double scarfWave = 1;      // scarf wave size, 1 normal
    double headTilt = 0;       // head nod, degrees, forward positive
    double air = 0;            // 0: lowest point on the ground line; 1: belly held at a fixed
                               // height, so a somersault turns in place
};

// The frame every runner sheet uses: 130 px wide (the game's hit box runs from 45 to 85 px
// of it, so the body is centred on x 65), 150 px high, feet on the bottom edge.
constexpr int kRunnerFrameWidth = 130;
constexpr int kRunnerFrameHeight = 150;
constexpr double kRunnerCentreX = 65;

// Draws the runner in a frame whose top-left corner is (0, 0).
void drawRunner(cairo_t* cr, const Palette& palette, const RunnerPose& pose);

// Blends two poses: t = 0 gives a, 1 gives b.
RunnerPose blendPoses(const RunnerPose& a, const RunnerPose& b, double t);

}  // namespace assetgen
