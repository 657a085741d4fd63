#include "tools/assetgen/RunnerCycles.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr double kTau = 2 * M_PI;

double smoothstep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// How far a leg folds during its swing: most while it passes under the body going forward.
double swingFold(double a) {
    return std::pow(std::max(0.0, std::cos(a - 0.35)), 1.4);
}

RunnerPose stride(double phase, double lean, double thighSwing, double thighBias, double fold,
                  double armSwing, double elbow) {
    RunnerPose p;
    const double a = kTau * phase;
    p.lean = lean + 2 * std::sin(2 * a);
    for (int i = 0; i < 2; ++i) {
        const double ai = a + i * M_PI;
        p.thigh[i] = thighBias + thighSwing * std::sin(ai);
        p.knee[i] = 12 + fold * swingFold(ai) + 8 * std::max(0.0, -std::sin(ai));
        p.foot[i] = 10 * std::sin(ai);
        // Arms swing against the legs on the same side.
        p.arm[i] = -armSwing * std::sin(ai) + lean * 0.5;
        p.elbow[i] = elbow + 15 * std::sin(ai);
    }
    p.scarfPhase = phase * 2;  // two waves per stride: the tails flutter
    p.headTilt = -lean * 0.4;
    return p;
}

}  // namespace

RunnerPose sprintPose(double phase) {
    RunnerPose p = stride(phase, 20, 44, 12, 82, 55, 85);
    p.scarfLift = 14 + 4 * std::sin(kTau * phase * 2);
    p.scarfWave = 1.2;
    return p;
}

RunnerPose jogPose(double phase) {
    RunnerPose p = stride(phase, 9, 30, 6, 58, 38, 70);
    p.scarfLift = 2 + 3 * std::sin(kTau * phase);
    p.scarfPhase = phase;
    p.scarfWave = 0.9;
    return p;
}

RunnerPose brakePose(double phase) {
    // Leaning back with the front leg braced ahead and the back leg folded, the arms
    // thrown back; a small shudder as the soles skid.
    const double a = kTau * phase;
    const double shake = std::sin(3 * a);
    RunnerPose p;
    p.lean = -16 + 2 * shake;
    p.thigh[0] = 52 + 2 * shake;
    p.knee[0] = 6;
    p.foot[0] = 28;
    p.thigh[1] = 18;
    p.knee[1] = 105;
    p.foot[1] = -5;
    p.arm[0] = -70 + 10 * std::sin(2 * a);
    p.elbow[0] = 30;
    p.arm[1] = -95 + 10 * std::sin(2 * a + 1);
    p.elbow[1] = 35;
    // The body slows and the scarf swings ahead of it.
    p.scarfLift = -25 + 6 * std::sin(a);
    p.scarfPhase = phase * 3;
    p.scarfWave = 0.8;
    p.headTilt = 8;
    return p;
}

RunnerPose jumpPose(double phase) {
    RunnerPose push = stride(0.62, 14, 44, 12, 82, 55, 85);  // the last running stride
    push.arm[0] = 100;
    push.arm[1] = 80;
    push.elbow[0] = 20;
    push.elbow[1] = 20;
    push.scarfLift = 5;

    RunnerPose launch;  // stretched upwards, arms high
    launch.lean = 12;
    launch.thigh[0] = 45;
    launch.knee[0] = 80;
    launch.thigh[1] = -20;
    launch.knee[1] = 20;
    launch.foot[1] = -30;
    launch.arm[0] = 125;
    launch.arm[1] = 105;
    launch.elbow[0] = 15;
    launch.elbow[1] = 15;
    launch.scarfLift = -30;
    launch.headTilt = -10;

    RunnerPose tuck;  // knees to the chest for the somersault
    tuck.lean = 30;
    tuck.thigh[0] = 118;
    tuck.knee[0] = 150;
    tuck.thigh[1] = 108;
    tuck.knee[1] = 145;
    tuck.foot[0] = 10;
    tuck.foot[1] = 10;
    tuck.arm[0] = 80;
    tuck.elbow[0] = 70;
    tuck.arm[1] = 70;
    tuck.elbow[1] = 70;
    tuck.headTilt = 20;
    tuck.scarfLift = 10;

    RunnerPose reach;  // opening out, legs reaching for the ground
    reach.lean = 10;
    reach.thigh[0] = 35;
    reach.knee[0] = 35;
    reach.thigh[1] = 5;
    reach.knee[1] = 55;
    reach.foot[0] = 15;
    reach.arm[0] = 100;
    reach.elbow[0] = 20;
    reach.arm[1] = 125;
    reach.elbow[1] = 25;
    reach.scarfLift = 40;

    RunnerPose land = stride(0.0, 18, 44, 12, 82, 55, 85);
    land.thigh[0] = 40;
    land.knee[0] = 40;
    land.thigh[1] = -10;
    land.knee[1] = 70;
    land.scarfLift = 30;

    // Key times: 0 push, 0.08 launch, 0.18 tucked, 0.56 still tucked (after the turn), 0.7
    // reaching, 0.85 landing, 1 back to the push that begins the next cycle.
    RunnerPose p;
    if (phase < 0.08) {
        p = blendPoses(push, launch, smoothstep(phase / 0.08));
    } else if (phase < 0.18) {
        p = blendPoses(launch, tuck, smoothstep((phase - 0.08) / 0.10));
    } else if (phase < 0.56) {
        p = tuck;
    } else if (phase < 0.70) {
        p = blendPoses(tuck, reach, smoothstep((phase - 0.56) / 0.14));
    } else if (phase < 0.85) {
        p = blendPoses(reach, land, smoothstep((phase - 0.70) / 0.15));
    } else {
        p = blendPoses(land, push, smoothstep((phase - 0.85) / 0.15));
    }
    // Held in the air while tucked, so the turn happens in place rather than rolling on the
    // frame's bottom edge.
    p.air = smoothstep((phase - 0.06) / 0.12) * (1 - smoothstep((phase - 0.58) / 0.14));
    // One full forward turn between take-off and reaching out.
    p.spin = 360 * smoothstep((phase - 0.12) / 0.50);
    if (p.spin >= 360) p.spin = 0;
    p.scarfPhase = phase * 4;
    p.scarfWave = 1.1;
    return p;
}

}  // namespace assetgen
