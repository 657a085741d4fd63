#include "tools/assetgen/RunnerFigure.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

namespace {

// Body sizes, px. Chunky, big-headed proportions read well at this small size.
constexpr double kThigh = 21;
constexpr double kShin = 20;
constexpr double kFootLength = 11;
constexpr double kTorso = 27;
constexpr double kHeadRadius = 16;
constexpr double kUpperArm = 14;
constexpr double kForearm = 13;
constexpr double kOutline = 2.2;

double rad(double degrees) {
    return degrees * M_PI / 180.0;
}

// A point at `length` from `from` in the direction `degrees` away from straight down,
// forward (right) positive; y grows upwards in body space.
Point down(Point from, double degrees, double length) {
    return {from.x + length * std::sin(rad(degrees)), from.y - length * std::cos(rad(degrees))};
}
Point up(Point from, double degrees, double length) {
    return {from.x + length * std::sin(rad(degrees)), from.y + length * std::cos(rad(degrees))};
}

struct Leg {
    Point hip, knee, ankle, toe;
};
struct Arm {
    Point shoulder, elbow, hand;
};
struct Skeleton {
    Point hip, neck, head, belly;
    Leg legs[2];
    Arm arms[2];
};

Skeleton solve(const RunnerPose& p) {
    Skeleton s;
    s.hip = {0, kThigh + kShin + 3};
    s.neck = up(s.hip, p.lean, kTorso);
    s.belly = up(s.hip, p.lean, kTorso * 0.4);
    s.head = up(s.neck, p.lean + p.headTilt, kHeadRadius - 1);
    for (int i = 0; i < 2; ++i) {
        Leg& leg = s.legs[i];
        leg.hip = s.hip;
        leg.knee = down(leg.hip, p.thigh[i], kThigh);
        leg.ankle = down(leg.knee, p.thigh[i] - p.knee[i], kShin);
        // The foot points forward, at right angles to the shin, tilted by the pose.
        leg.toe = down(leg.ankle, p.thigh[i] - p.knee[i] + 90 - p.foot[i], kFootLength);
        Arm& arm = s.arms[i];
        arm.shoulder = up(s.hip, p.lean, kTorso - 5);
        arm.elbow = down(arm.shoulder, p.arm[i], kUpperArm);
        arm.hand = down(arm.elbow, p.arm[i] + p.elbow[i], kForearm);
    }
    return s;
}

void stroke(cairo_t* cr, const Color& c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A limb chain of round-capped strokes: the outline first, then the fill, so the joints merge.
void limb(cairo_t* cr, const std::vector<Point>& chain, double width, const Color& fill,
          const Color& ink) {
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, chain[0].x, chain[0].y);
        for (size_t i = 1; i < chain.size(); ++i) cairo_line_to(cr, chain[i].x, chain[i].y);
        if (pass == 0) {
            stroke(cr, ink, width + 2 * kOutline);
        } else {
            stroke(cr, fill, width);
        }
    }
}

void drawLeg(cairo_t* cr, const Leg& leg, const Color& suit, const Color& shoe, const Color& ink) {
    limb(cr, {leg.hip, leg.knee, leg.ankle}, 10, suit, ink);
    // The shoe: a rounded wedge from heel to toe.
    limb(cr,
         {{leg.ankle.x + (leg.ankle.x - leg.toe.x) * 0.15,
           leg.ankle.y + (leg.ankle.y - leg.toe.y) * 0.15},
          leg.toe},
         7, shoe, ink);
}

void drawArm(cairo_t* cr, const Arm& arm, const Color& suit, const Color& hand, const Color& ink) {
    limb(cr, {arm.shoulder, arm.elbow, arm.hand}, 8, suit, ink);
    circle(cr, arm.hand.x, arm.hand.y, 4.6);
    fillAndOutline(cr, hand, ink, kOutline);
}

void drawScarfTail(cairo_t* cr, const Palette& pal, Point root, double lift, double phase,
                   double wave, double length, double width) {
    constexpr int kSegments = 9;
    std::vector<Point> centre;
    const double a = rad(180 - lift);  // pointing backwards, lifted
    for (int k = 0; k <= kSegments; ++k) {
        const double t = static_cast<double>(k) / kSegments;
        const double along = length * t;
        const double sway = wave * std::sin(2 * M_PI * (phase - t * 0.9)) * (1.0 + 6.0 * t);
        centre.push_back({root.x + along * std::cos(a) - sway * std::sin(a),
                          root.y + along * std::sin(a) + sway * std::cos(a)});
    }
    std::vector<Point> outline;
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k <= kSegments; ++k) {
            const int i = side == 0 ? k : kSegments - k;
            const Point prev = centre[std::max(0, i - 1)];
            const Point next = centre[std::min(kSegments, i + 1)];
            const double dx = next.x - prev.x;
            const double dy = next.y - prev.y;
            const double len = std::max(1e-6, std::hypot(dx, dy));
            const double half = width * (1.0 - 0.55 * i / kSegments) / 2;
            const double sign = side == 0 ? 1 : -1;
            outline.push_back(
                {centre[i].x - sign * dy / len * half, centre[i].y + sign * dx / len * half});
        }
    }
    polygon(cr, outline);
    fillAndOutline(cr, pal["ninja.scarf"], pal["ink"], kOutline);
}

void drawTorso(cairo_t* cr, const Palette& pal, const Skeleton& s, const RunnerPose& p) {
    // A rounded body from hip to shoulders, a little wider at the chest.
    cairo_save(cr);
    cairo_translate(cr, s.hip.x, s.hip.y);
    cairo_rotate(cr, -rad(p.lean));
    roundedRect(cr, -10, -4, 20, kTorso + 4, 8);
    fillAndOutline(cr, pal["ninja.suit"], pal["ink"], kOutline);
    // A lighter chest panel and the red sash at the waist.
    roundedRect(cr, 1, 8, 7, kTorso - 12, 3);
    setColor(cr, pal["ninja.suit.lit"]);
    cairo_fill(cr);
    roundedRect(cr, -10.5, 2, 21, 6, 2);
    fillAndOutline(cr, pal["ninja.sash"], pal["ink"], 1.6);
    cairo_restore(cr);
}

void drawHead(cairo_t* cr, const Palette& pal, const Skeleton& s, const RunnerPose& p) {
    cairo_save(cr);
    cairo_translate(cr, s.head.x, s.head.y);
    cairo_rotate(cr, -rad(p.lean * 0.5 + p.headTilt));
    // Hood.
    circle(cr, 0, 0, kHeadRadius);
    fillAndOutline(cr, pal["ninja.suit"], pal["ink"], kOutline);
    // The face opening on the front of the hood, clipped to the head.
    cairo_save(cr);
    circle(cr, 0, 0, kHeadRadius - 0.5);
    cairo_clip(cr);
    roundedRect(cr, -2, -6, 22, 11, 5);
    setColor(cr, pal["ninja.skin"]);
    cairo_fill(cr);
    // Headband across the forehead.
    cairo_rectangle(cr, -20, 6, 40, 4.5);
    setColor(cr, pal["ninja.band"]);
    cairo_fill(cr);
    cairo_restore(cr);
    // Eye looking ahead, with a determined brow.
    ellipse(cr, 8.5, -0.5, 3.6, 4.2);
    setColor(cr, pal["ninja.eye"]);
    cairo_fill(cr);
    circle(cr, 9.8, -0.8, 2.1);
    setColor(cr, pal["ninja.pupil"]);
    cairo_fill(cr);
    cairo_move_to(cr, 4.5, 4.6);
    cairo_line_to(cr, 12.5, 3.4);
    stroke(cr, pal["ink"], 1.8);
    // The hood's outline again over the face edge.
    circle(cr, 0, 0, kHeadRadius);
    stroke(cr, pal["ink"], kOutline);
    cairo_restore(cr);
}

void drawNeckScarf(cairo_t* cr, const Palette& pal, const Skeleton& s, const RunnerPose& p) {
    cairo_save(cr);
    cairo_translate(cr, s.neck.x, s.neck.y);
    cairo_rotate(cr, -rad(p.lean));
    roundedRect(cr, -11, -3, 22, 8, 4);
    fillAndOutline(cr, pal["ninja.scarf"], pal["ink"], kOutline);
    cairo_move_to(cr, -8, 1);
    cairo_line_to(cr, 8, 1);
    stroke(cr, pal["ninja.scarf.dark"], 1.5);
    cairo_restore(cr);
}

}  // namespace

RunnerPose blendPoses(const RunnerPose& a, const RunnerPose& b, double t) {
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    RunnerPose r = t < 0.5 ? a : b;
    r.lean = mix(a.lean, b.lean);
    for (int i = 0; i < 2; ++i) {
        r.thigh[i] = mix(a.thigh[i], b.thigh[i]);
        r.knee[i] = mix(a.knee[i], b.knee[i]);
        r.foot[i] = mix(a.foot[i], b.foot[i]);
        r.arm[i] = mix(a.arm[i], b.arm[i]);
        r.elbow[i] = mix(a.elbow[i], b.elbow[i]);
    }
    r.spin = mix(a.spin, b.spin);
    r.scarfLift = mix(a.scarfLift, b.scarfLift);
    r.scarfWave = mix(a.scarfWave, b.scarfWave);
    r.headTilt = mix(a.headTilt, b.headTilt);
    r.air = mix(a.air, b.air);
    return r;
}

namespace {

// Draws the figure with its body-space origin `raise` px above the frame's bottom edge.
void paintRunner(cairo_t* cr, const Palette& pal, const RunnerPose& pose, const Skeleton& s,
                 double raise) {
    cairo_save(cr);
    // Body space: origin on the bottom edge below the hip, y up.
    cairo_translate(cr, kRunnerCentreX, kRunnerFrameHeight);
    cairo_scale(cr, 1, -1);
    cairo_translate(cr, 0, raise);
    cairo_translate(cr, s.belly.x, s.belly.y);
    cairo_rotate(cr, -rad(pose.spin));
    cairo_translate(cr, -s.belly.x, -s.belly.y);

    const Color ink = pal["ink"];
    const Point scarfRoot = up(s.neck, pose.lean, 1);
    drawArm(cr, s.arms[1], pal["ninja.suit.back"], pal["ninja.suit.back"], ink);
    drawLeg(cr, s.legs[1], pal["ninja.suit.back"], pal["ninja.shoe"], ink);
    // The tails trail behind in the world, not in the turning body.
    const double lift = pose.scarfLift - pose.spin;
    drawScarfTail(cr, pal, scarfRoot, lift - 12, pose.scarfPhase + 0.35, pose.scarfWave, 38, 8);
    drawScarfTail(cr, pal, scarfRoot, lift, pose.scarfPhase, pose.scarfWave, 50, 10);
    drawTorso(cr, pal, s, pose);
    drawLeg(cr, s.legs[0], pal["ninja.suit"], pal["ninja.shoe"], ink);
    drawHead(cr, pal, s, pose);
    drawNeckScarf(cr, pal, s, pose);
    drawArm(cr, s.arms[0], pal["ninja.suit"], pal["ninja.suit.lit"], ink);
    cairo_restore(cr);
}

// How far above the frame's bottom row the lowest inked pixel of the figure lies when drawn
// with no lift (negative: below it): measured on a scratch canvas with room underneath, so
// every part (scarf, spun limbs) counts.
double lowestInk(const Palette& pal, const RunnerPose& pose, const Skeleton& s) {
    constexpr int kMargin = 120;  // room below the frame for parts that hang under the origin
    Canvas scratch(kRunnerFrameWidth, kRunnerFrameHeight + kMargin);
    paintRunner(scratch.cr(), pal, pose, s, 0);
    cairo_surface_flush(scratch.surface());
    const unsigned char* data = cairo_image_surface_get_data(scratch.surface());
    const int stride = cairo_image_surface_get_stride(scratch.surface());
    for (int y = scratch.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < scratch.width(); ++x) {
            if ((row[x] >> 24) > 40) return kRunnerFrameHeight - 1 - y;
        }
    }
    return 0;
}

}  // namespace

void drawRunner(cairo_t* cr, const Palette& pal, const RunnerPose& pose) {
    const Skeleton s = solve(pose);
    constexpr double kAirBellyHeight = 56;  // px: a tucked somersault clears the bottom edge
    const double grounded = pose.air < 1 ? -lowestInk(pal, pose, s) : 0;
    const double airborne = kAirBellyHeight - s.belly.y;
    paintRunner(cr, pal, pose, s, grounded + (airborne - grounded) * pose.air);
}

}  // namespace assetgen
